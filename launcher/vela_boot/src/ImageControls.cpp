/*
 * Implements picture-based wxWidgets controls. The button and the check box keep their state in a
 * few flags, which the mouse handlers change before asking for a repaint; the paint handler then
 * lets shownPicture choose the bitmap for that state. The handlers are bound in Create, so an
 * object built with the default constructor does not react until Create has run. A button click
 * leaves as a wxEVT_BUTTON event, while the check box changes its value and sends no event of its
 * own.
 */
#include "vela_boot/ImageControls.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(ImageButton, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(ImageCheckBox, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(ProgressBar, wxGauge);
wxIMPLEMENT_DYNAMIC_CLASS(wxStaticTextEx, wxStaticText);

namespace {

void drawCentred(wxDC& dc, const wxSize& area, const wxBitmap& picture) {
  // An unset bitmap draws nothing. Otherwise a picture 20 wide in an area 50 wide starts at x =
  // 15, and one wider than the area gets a negative offset, so both edges are cut.
  if (!picture.IsOk()) return;
  dc.DrawBitmap(picture, (area.x - picture.GetWidth()) / 2, (area.y - picture.GetHeight()) / 2, true);
}

}  // namespace

// ImageButton

ImageButton::ImageButton() = default;

ImageButton::ImageButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxPoint& pos,
                         const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
  Create(parent, id, normal, pos, size, style, validator, name);
}

bool ImageButton::Create(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxPoint& pos,
                         const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
  // wxAutoBufferedPaintDC in onPaint requires this style; it also stops the system from erasing
  // the background first, which would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, validator, name)) return false;
  m_pictures[kNormal] = normal;
  // Needs the normal picture stored already: dimensions left at their default are filled from
  // DoGetBestSize, which measures it.
  SetInitialSize(size);
  Bind(wxEVT_PAINT, &ImageButton::onPaint, this);
  Bind(wxEVT_ENTER_WINDOW, &ImageButton::onEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &ImageButton::onLeave, this);
  Bind(wxEVT_LEFT_DOWN, &ImageButton::onLeftDown, this);
  // The second press of a fast pair arrives as a double click; without this binding that click
  // would be lost.
  Bind(wxEVT_LEFT_DCLICK, &ImageButton::onLeftDown, this);
  Bind(wxEVT_LEFT_UP, &ImageButton::onLeftUp, this);
  Bind(wxEVT_SET_FOCUS, &ImageButton::onFocus, this);
  Bind(wxEVT_KILL_FOCUS, &ImageButton::onFocus, this);
  Bind(wxEVT_KEY_DOWN, &ImageButton::onKey, this);
  return true;
}

void ImageButton::SetBitmapLabel(const wxBitmap& bitmap) {
  m_pictures[kNormal] = bitmap;
  InvalidateBestSize();
  Refresh();
}

void ImageButton::setPicture(Picture which, const wxBitmap& bitmap) {
  m_pictures[which] = bitmap;
  if (which == kHover) m_hoverSet = true;
  // An invalid bitmap counts as set too, and then a disabled button shows its background only.
  if (which == kDisabled) m_disabledSet = true;
  Refresh();
}

// Precedence is disabled, pushed, hover, focus, normal. The pushed picture also needs m_hover, so
// it goes away when the pointer leaves during a press.
ImageButton::Picture ImageButton::shownPicture() const {
  if (!IsThisEnabled()) return m_disabledSet ? kDisabled : kNormal;
  if (m_pressed && m_hover && m_pictures[kPushed].IsOk()) return kPushed;
  if (m_hover) {
    // The focus picture stands in for the hover picture until one is set.
    if (m_hoverSet && m_pictures[kHover].IsOk()) return kHover;
    if (m_pictures[kFocus].IsOk()) return kFocus;
  }
  if (HasFocus() && m_pictures[kFocus].IsOk()) return kFocus;
  return kNormal;
}

bool ImageButton::Enable(bool enable) {
  // Drops a press in progress, so that its release does not click even if the button is enabled
  // again by then.
  if (!enable) m_pressed = false;
  const bool changed = wxControl::Enable(enable);
  Refresh();
  return changed;
}

wxSize ImageButton::DoGetBestSize() const {
  const wxBitmap& normal = m_pictures[kNormal];
  return normal.IsOk() ? normal.GetSize() : wxSize(16, 16);
}

void ImageButton::onPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxBLACK));
  dc.Clear();
  const Picture which = shownPicture();
  // No disabled picture was set, so a greyed copy of the normal one is made for this paint.
  if (which == kNormal && !IsThisEnabled() && m_pictures[kNormal].IsOk()) {
    drawCentred(dc, GetClientSize(), m_pictures[kNormal].ConvertToDisabled());
    return;
  }
  drawCentred(dc, GetClientSize(), m_pictures[which]);
}

void ImageButton::onEnter(wxMouseEvent& event) {
  m_hover = true;
  Refresh();
  event.Skip();
}

void ImageButton::onLeave(wxMouseEvent& event) {
  m_hover = false;
  Refresh();
  event.Skip();
}

void ImageButton::onLeftDown(wxMouseEvent& event) {
  if (IsThisEnabled()) {
    m_pressed = true;
    m_hover = true;
    // Capture delivers the release here even when the pointer is outside by then; onLeftUp gives
    // it back.
    if (!HasCapture()) CaptureMouse();
    Refresh();
  }
  event.Skip();
}

void ImageButton::onLeftUp(wxMouseEvent& event) {
  const bool wasPressed = m_pressed;
  m_pressed = false;
  if (HasCapture()) ReleaseMouse();
  // The release may fall outside, so the position decides: in a 100 by 30 client area (99, 29)
  // clicks and (100, 10) does not.
  m_hover = wxRect(GetClientSize()).Contains(event.GetPosition());
  Refresh();
  // Comes after the flags are settled and the capture is released, because the click handler runs
  // inside this call and could open a dialog or disable the button.
  if (wasPressed && m_hover && IsThisEnabled()) click();
  event.Skip();
}

void ImageButton::onFocus(wxFocusEvent& event) {
  Refresh();
  event.Skip();
}

void ImageButton::onKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // These keys click on key down without setting m_pressed. A disabled button swallows them too,
  // while other keys go on to the default handling.
  if (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    if (IsThisEnabled()) click();
    return;
  }
  event.Skip();
}

void ImageButton::click() {
  wxCommandEvent clicked(wxEVT_BUTTON, GetId());
  clicked.SetEventObject(this);
  ProcessWindowEvent(clicked);
}

// ImageCheckBox

ImageCheckBox::ImageCheckBox() = default;

ImageCheckBox::ImageCheckBox(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
  Create(parent, id, normal, pos, size, style, validator, name);
}

bool ImageCheckBox::Create(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator, const wxString& name) {
  m_value = 0;
  m_pressed = m_hover = false;
  m_normalPicture = normal;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, validator, name)) return false;
  SetInitialSize(size);
  Bind(wxEVT_PAINT, &ImageCheckBox::onPaint, this);
  Bind(wxEVT_ENTER_WINDOW, &ImageCheckBox::onEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &ImageCheckBox::onLeave, this);
  Bind(wxEVT_LEFT_DOWN, &ImageCheckBox::onLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &ImageCheckBox::onLeftDown, this);
  Bind(wxEVT_LEFT_UP, &ImageCheckBox::onLeftUp, this);
  return true;
}

void ImageCheckBox::setNormalPicture(const wxBitmap& bitmap) {
  m_normalPicture = bitmap;
  InvalidateBestSize();
}

ImageCheckBox::Picture ImageCheckBox::shownPicture() const {
  // A press shows the checked picture in both directions: when unticking, m_value is already 0,
  // yet the box looks checked until the release or until the pointer leaves.
  if (m_pressed || m_value == 1) return kChecked;
  return m_hover ? kHover : kNormal;
}

wxSize ImageCheckBox::DoGetBestSize() const {
  return m_normalPicture.IsOk() ? m_normalPicture.GetSize() : wxSize(16, 16);
}

void ImageCheckBox::onPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBrush(*wxBLACK_BRUSH);
  dc.SetPen(*wxTRANSPARENT_PEN);
  const wxSize area = GetClientSize();
  dc.DrawRectangle(0, 0, area.x, area.y);
  const Picture which = shownPicture();
  const wxBitmap& picture = which == kChecked ? m_checkedPicture : which == kHover ? m_hoverPicture : m_normalPicture;
  drawCentred(dc, area, picture);
}

void ImageCheckBox::onEnter(wxMouseEvent& event) {
  m_hover = true;
  Refresh();
  event.Skip();
}

void ImageCheckBox::onLeave(wxMouseEvent& event) {
  m_hover = false;
  // The mouse is not captured, so a release outside would not arrive here and the box would stay
  // drawn as pressed. The value changed by the press is kept.
  m_pressed = false;
  Refresh();
  event.Skip();
}

void ImageCheckBox::onLeftDown(wxMouseEvent& event) {
  m_pressed = true;
  // The value flips on the press, not on the release. As double clicks are bound to this handler
  // as well, two fast presses take it from 0 to 1 and back to 0.
  m_value = m_value == 0 ? 1 : 0;
  Refresh();
  event.Skip();
}

void ImageCheckBox::onLeftUp(wxMouseEvent& event) {
  m_pressed = false;
  Refresh();
  event.Skip();
}

// ProgressBar

ProgressBar::ProgressBar(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos, const wxSize& size, long style,
                         const wxValidator& validator, const wxString& name)
    : wxGauge(parent, id, range, pos, size, style, validator, name) {
  InvalidateBestSize();  // the base measured itself while it was built
}

ProgressBar::ProgressBar(wxWindow* parent, wxWindowID id, int range, const wxBitmap& track, const wxBitmap& fill,
                         const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                         const wxString& name)
    : wxGauge(parent, id, range, pos, size, style, validator, name), m_track(track), m_fill(fill) {
  InvalidateBestSize();
}

// With a range of 100, a value of 130 becomes 100 and -5 becomes 0.
void ProgressBar::SetValue(int value) { wxGauge::SetValue(std::clamp(value, 0, GetRange())); }

void ProgressBar::setPictures(const wxBitmap& track, const wxBitmap& fill) {
  m_track = track;
  m_fill = fill;
}

// The pictures play no part in the size, so setPictures has no cached size to drop.
wxSize ProgressBar::DoGetBestSize() const { return HasFlag(wxGA_VERTICAL) ? wxSize(28, 100) : wxSize(100, 28); }
