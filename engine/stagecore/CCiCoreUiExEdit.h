#pragma once
// The rich-text edit window: a chat line made of characters, images, animated images
// and links, with caret, selection, limits, keys, clipboard and the chat markup writer.
#include <functional>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class CUiAni;
class CUiAniMgr;
class CUiMgr;

// Limits and counts of an edit window, as told to its input callback.
struct _tInputStat {
  int maxTextNumber;
  int textNumber;
  int maxImageNumber;
  int imageNumber;
};

class STAGECORE_API CCiCoreUiExEdit : public CEGUI::Window {
 public:
  static const CEGUI::String WidgetTypeName;  // "CiCoreUiExEdit"

  using RichOwner = CCiCoreUiExEdit;
#include "stagecore/RichItems.inc"

  CCiCoreUiExEdit(const CEGUI::String& type, const CEGUI::String& name);
  ~CCiCoreUiExEdit() override;

  void init(CUiMgr* mgr);
  // For hosts without a UI manager: the animation manager itself.
  void init(CUiAniMgr* mgr);
  // The animation manager of the UI manager given to init (or the one given directly).
  CUiAniMgr* getUiAniMgr() const;
  void setReadOnly(bool on) { readOnly = on; }
  void setMulti(bool on) { multi = on; }
  int setFont(const std::string& fontId, const std::string& fontName, const std::string& colour);
  int setFontColour(const std::string& colour);
  int setCursorImage(const std::string& imageset, const std::string& image);

  // 0, or -1 when a limit refused an item (or a character of the text).
  int insertText(const std::string& text);
  int insertImage(const std::string& imageset, const std::string& image, const std::string& src);
  int insertImageAni(const std::string& imageset, const std::string& image, const std::string& aniXml);
  int insertLink(const std::string& unused, const std::string& colour, const std::string& showText,
                 const std::string& link);

  void setMaxTextNumber(int limit) { maxTextNumber = limit; }
  void setMaxImageNumber(int limit) { maxImageNumber = limit; }
  _tInputStat getInputStat() const { return {maxTextNumber, textNumber, maxImageNumber, imageNumber}; }

  void setKeyDownCallBack(std::function<void(CEGUI::Key::Scan)> cb) { keyDownCallBack = std::move(cb); }
  void setInputCallBack(std::function<void(_tInputStat*)> cb) { inputCallBack = std::move(cb); }
  void setClickCallBack(std::function<void(CEGUI::MouseEventArgs&)> cb) { clickCallBack = std::move(cb); }

  void clean();
  bool isEmpty() const { return items.empty(); }
  // The content as chat markup (GBK); "" when empty.
  std::string getNetProtocolMsg();
  // The plain text the word filter sees: images as "0", links as their show text.
  std::string getShowContentForFilter();
  // Hands the filtered text (same length in characters) back to the items.
  void replaceLawlessWord(const std::string& filtered);
  void setEditAction() { _activate(); }
  // Caret blink; also CEGUI's per-window update.
  void update(float elapsed) override;

  // Read access for owners and layouts.
  const std::vector<ItemObject*>& getItems() const { return items; }
  int getCaret() const { return caret; }
  int getSelectStart() const { return selectStart; }
  int getSelectEnd() const { return selectEnd; }
  bool isCaretVisible() const { return caretVisible; }
  bool isEditActive() const { return active; }

 protected:
  void onActivated(CEGUI::ActivationEventArgs& e) override;
  void onDeactivated(CEGUI::ActivationEventArgs& e) override;
  void onMouseMove(CEGUI::MouseEventArgs& e) override;
  void onMouseButtonDown(CEGUI::MouseEventArgs& e) override;
  void onMouseButtonUp(CEGUI::MouseEventArgs& e) override;
  void onKeyDown(CEGUI::KeyEventArgs& e) override;
  void onCharacter(CEGUI::KeyEventArgs& e) override;
  void populateGeometryBuffer() override;

  // The layout pass: places the items; nothing here.
  virtual void _updateShow();
  // How far the laid-out items are scrolled away from the window's top left.
  virtual CEGUI::Vector2f _scrollOffset() const { return CEGUI::Vector2f(0.0f, 0.0f); }
  // Puts the caret after the item under the mouse, or at the end.
  void _hitTest(const CEGUI::MouseEventArgs& e);
  // A left press places the caret and starts a selection there; a drag with the left
  // button held extends it. Both lay the items out again.
  void _pressAt(const CEGUI::MouseEventArgs& e);
  void _dragTo(const CEGUI::MouseEventArgs& e);
  // Draws the items, the selection and the caret, scrolled by _scrollOffset.
  void _paintItems();

  void _deleteSelectObject();
  void _deleteSelect();
  bool isSelect() const;
  int getSelectedLowObject() const;
  int getSelectedHighObject() const;
  void _setSelectObjectFont();
  void _setSelectObjectColour();
  void _updateTxtNumber(int delta);
  void _updateImageNumber(int delta);

  void _activate();
  // Removes the item at the index, updates and tells the counts, destroys it.
  void _deleteItem(int index);
  // Puts the item at the caret when the limit allows; else deletes it. 0 or -1.
  int _placeItem(ItemObject* item, bool isImage);
  // Copies the selected characters to the clipboard; true when something was copied.
  bool _copySelection();

  std::function<void(CEGUI::Key::Scan)> keyDownCallBack;
  std::function<void(_tInputStat*)> inputCallBack;
  std::function<void(CEGUI::MouseEventArgs&)> clickCallBack;
  int maxTextNumber = -1;
  int maxImageNumber = -1;
  int textNumber = 0;
  int imageNumber = 0;
  int caret = 0;
  bool active = false;
  float blinkTime = 0.0f;
  float blinkPeriod = 0.5f;
  bool caretVisible = true;
  int firstVisible = 0;
  CEGUI::String cursorImageset;
  CEGUI::String cursorImage;
  float cursorWidth = 0.0f;
  float cursorHeight = 0.0f;
  float caretX = 0.0f;
  float caretY = 0.0f;
  bool multi = false;
  CEGUI::String fontId;
  CEGUI::String fontName;
  CEGUI::String colour;
  int selectStart = -1;
  int selectEnd = -1;
  bool readOnly = false;
  CUiMgr* uiMgr = nullptr;
  CUiAniMgr* aniMgr = nullptr;
  std::vector<ItemObject*> items;
};

class STAGECORE_API CCiCoreUiExEditFactory : public CEGUI::WindowFactory {
 public:
  CCiCoreUiExEditFactory() : CEGUI::WindowFactory(CCiCoreUiExEdit::WidgetTypeName) {}
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  // Deletes any window given; the factories of the other rich-text windows share it.
  void destroyWindow(CEGUI::Window* window) override;
};

}  // namespace Ci
