#pragma once
// The launcher's picture controls on wxWidgets: a picture button without a themed frame,
// a check box drawn from three pictures, a gauge that keeps its two pictures, and a
// static text of its own class. Each is known to the toolkit under its class name.
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

// A button that draws only its picture: pushed, hover, focus, disabled or normal, in that
// order of precedence. A click sends wxEVT_BUTTON with the button's id.
class ImageButton : public wxControl {
 public:
  enum Picture { kNormal, kPushed, kFocus, kDisabled, kHover };

  ImageButton();
  ImageButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
              const wxString& name = "button");
  bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
              const wxString& name = "button");

  void SetBitmapLabel(const wxBitmap& bitmap);
  void SetBitmapPressed(const wxBitmap& bitmap) { setPicture(kPushed, bitmap); }
  void SetBitmapFocus(const wxBitmap& bitmap) { setPicture(kFocus, bitmap); }
  void SetBitmapDisabled(const wxBitmap& bitmap) { setPicture(kDisabled, bitmap); }
  void SetBitmapCurrent(const wxBitmap& bitmap) { setPicture(kHover, bitmap); }
  // The picture the button shows in its present state.
  Picture shownPicture() const;
  const wxBitmap& picture(Picture which) const { return m_pictures[which]; }

  bool Enable(bool enable = true) override;
  bool AcceptsFocus() const override { return true; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void setPicture(Picture which, const wxBitmap& bitmap);
  void onPaint(wxPaintEvent& event);
  void onEnter(wxMouseEvent& event);
  void onLeave(wxMouseEvent& event);
  void onLeftDown(wxMouseEvent& event);
  void onLeftUp(wxMouseEvent& event);
  void onFocus(wxFocusEvent& event);
  void onKey(wxKeyEvent& event);
  void click();

  wxBitmap m_pictures[5];
  bool m_hoverSet = false;
  bool m_disabledSet = false;
  bool m_pressed = false;
  bool m_hover = false;

  wxDECLARE_DYNAMIC_CLASS(ImageButton);
};

// A check box drawn from its normal, hover and checked pictures on black. The value
// toggles on left button down; no check-box event is sent, the owner reads the value.
class ImageCheckBox : public wxControl {
 public:
  enum Picture { kNormal, kHover, kChecked };

  ImageCheckBox();
  ImageCheckBox(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "check");
  bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
              const wxString& name = "check");

  void setNormalPicture(const wxBitmap& bitmap);
  void setHoverPicture(const wxBitmap& bitmap) { m_hoverPicture = bitmap; }
  void setCheckedPicture(const wxBitmap& bitmap) { m_checkedPicture = bitmap; }
  // Stores the value without repainting and without an event.
  void SetValue(bool checked) { m_value = checked ? 1 : 0; }
  bool GetValue() const { return m_value != 0; }
  bool IsChecked() const { return GetValue(); }
  bool pressed() const { return m_pressed; }
  Picture shownPicture() const;

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void onPaint(wxPaintEvent& event);
  void onEnter(wxMouseEvent& event);
  void onLeave(wxMouseEvent& event);
  void onLeftDown(wxMouseEvent& event);
  void onLeftUp(wxMouseEvent& event);

  int m_value = 0;
  bool m_pressed = false;
  bool m_hover = false;
  wxBitmap m_normalPicture, m_hoverPicture, m_checkedPicture;

  wxDECLARE_DYNAMIC_CLASS(ImageCheckBox);
};

// The toolkit's gauge; its track and fill pictures are kept, not drawn. Values outside
// the range are clamped to it.
class ProgressBar : public wxGauge {
 public:
  ProgressBar() = default;
  ProgressBar(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxGA_HORIZONTAL,
              const wxValidator& validator = wxDefaultValidator, const wxString& name = "gauge");
  ProgressBar(wxWindow* parent, wxWindowID id, int range, const wxBitmap& track, const wxBitmap& fill,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = wxGA_HORIZONTAL,
              const wxValidator& validator = wxDefaultValidator, const wxString& name = "gauge");

  void SetValue(int value) override;
  void setPictures(const wxBitmap& track, const wxBitmap& fill);
  const wxBitmap& trackPicture() const { return m_track; }
  const wxBitmap& fillPicture() const { return m_fill; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  wxBitmap m_track, m_fill;

  wxDECLARE_DYNAMIC_CLASS(ProgressBar);
};

class wxStaticTextEx : public wxStaticText {
 public:
  wxStaticTextEx() = default;
  wxStaticTextEx(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "staticText")
      : wxStaticText(parent, id, label, pos, size, style, name) {}

  wxDECLARE_DYNAMIC_CLASS(wxStaticTextEx);
};
