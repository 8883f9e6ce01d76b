/*
 * Declares a list that keeps its data apart from the windows that show it: the items are in one
 * vector, the row windows in another, and a first-visible position ties the two together. Row
 * events come in through the private ev handlers, and rowEventIndex() turns a fired window into an
 * item index. The virtual onItem methods take such an index, so a derived list reacts to items
 * without handling CEGUI events itself. Further maps hold check marks and item lookup by key.
 */
#pragma once
// A list window laid out with a fixed number of row windows ("Item1", "Item2", ...)
// shown as a scrolling window onto any number of data items.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vela_forms/core/Button.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/Window.h"

namespace Gui {
namespace Core {

class VELA_FORMS_API ListCtrl : public Window {
 public:
  // One data item; the list and each row keep their own copies.
  class VELA_FORMS_API Item {
   public:
    Item();
    virtual ~Item();
    // Virtual, so copying through an Item pointer keeps the derived type; a subclass with fields
    // of its own has to override it.
    virtual Item* clone() const;

    int32_t index = 0;
    // Each kind of cell has its own vector, so the lengths are independent; check the size of the
    // vector that is being indexed.
    std::vector<CEGUI::String> texts;
    std::vector<CEGUI::String> textColours;
    std::vector<CEGUI::String> buttonTexts;
    std::vector<CEGUI::String> textButtonTexts;
    std::vector<int32_t> numbers;
    std::vector<double> progress;
    std::vector<CEGUI::String> images;
    std::vector<int32_t> dynamicImages;
    std::vector<bool> checks;
    std::vector<bool> buttonsDisabled;
    std::vector<bool> progressVisible;
    std::vector<bool> buttonsVisible;
    std::vector<CEGUI::String> tooltips;
  };

  // The control of one row window.
  class VELA_FORMS_API ItemCtrl : public Button, public EventProxy {
   public:
    using Window::attach;
    using Window::detach;

    explicit ItemCtrl(int row);
    ~ItemCtrl() override;

    void onAttached() override;
    void onDetached() override;
    void onMouseWheel(float change) override;

    // Copies the item's cells into the row's children.
    void setItem(const Item& item);
    int getRowIndex() const { return m_rowIndex; }
    const Item* getItem() const { return m_item; }
    ListCtrl* getList() const { return m_list; }
    void setList(ListCtrl* list) { m_list = list; }

   protected:
    int32_t m_rowIndex;
    // Null at first, so getItem() can return null for a row that has been given no item.
    Item* m_item = nullptr;
    ListCtrl* m_list = nullptr;
  };

  ListCtrl();
  ~ListCtrl() override;

  void update(float elapsed) override;
  void onAttached() override;
  void onDetached() override;
  void onMouseWheel(float change) override;
  void onVertScroll(float position) override;

  virtual CEGUI::String getIndexText(int index);
  virtual void refresh();
  virtual void redraw(float elapsed);
  virtual void sortByText(int column, bool ascending);
  virtual void sortByNumber(int column, bool ascending);
  virtual int compareText(CEGUI::String a, CEGUI::String b);
  virtual void setFirstVisible(float first);
  virtual void onItemEvent(int index, int button);
  virtual void onItemMouseUp(int index, int button);
  virtual void onItemClicked(int index);
  virtual void onItemDoubleClicked(int index);
  virtual void onItemEnter(int index);
  virtual void onItemLeave(int index);
  virtual void onItemRightDown(int index);
  // Virtual, so a derived list can supply its own row control type.
  virtual ItemCtrl* createItemCtrl(int row);

  int addItem(const Item& item, bool refresh);
  int insertItem(int position, const Item& item);
  int setItem(int index, const Item& item, bool redraw);
  Item* getItem(int index) const;
  // Returns a vector because several items may share one key.
  std::vector<Item*> findItems(int32_t key) const;
  void removeItem(int index);
  int swapItems(int a, int b);
  void clear();
  void setSelected(int index);
  Item* getSelectedItem() const;
  void setChecked(int32_t key, int index, bool checked);
  void updateScrollbar();

  // Counts data items, while getRowCount() counts row windows: 100 items shown through 8 rows give
  // 100 and 8.
  int getItemCount() const { return static_cast<int>(m_items.size()); }
  int getSelected() const { return m_selected; }
  int getFirstVisible() const { return m_firstVisible; }
  int getRowCount() const { return static_cast<int>(m_rows.size()); }
  const WindowVector& getRows() const { return m_rows; }
  const std::map<int32_t, bool>& getCheckedKeys() const { return m_checkedKeys; }

 protected:
  int32_t m_firstVisible = 0;
  WindowVector m_rows;
  std::vector<Item*> m_items;
  // Starts at -1, which is no valid index, so nothing is selected in a new list.
  int32_t m_selected = -1;
  // Held by key and not by position, so an entry does not depend on where its item stands in
  // m_items.
  std::map<int32_t, bool> m_checkedKeys;
  // A multimap, since keys need not be unique.
  std::multimap<int32_t, int32_t> m_keyIndex;
  // Set before attaching when row events come from a child of each row window.
  std::string m_eventSuffix;
  int32_t m_drawnCount = 0;

 private:
  void indexItem(const Item* item);
  void unindexItem(const Item* item);
  void renumber(int index, int32_t newIndex);
  void deleteRows();
  // The item index of the row whose event window fired, or -1.
  int rowEventIndex(const CEGUI::EventArgs& args) const;
  // The bool result of these handlers is CEGUI's convention: true reports the event as handled.
  bool evRowClick(const CEGUI::EventArgs& args);
  bool evRowDoubleClick(const CEGUI::EventArgs& args);
  bool evRowEnters(const CEGUI::EventArgs& args);
  bool evRowLeaves(const CEGUI::EventArgs& args);
  bool evRowButtonDown(const CEGUI::EventArgs& args);
  bool evRowButtonUp(const CEGUI::EventArgs& args);
};

}  // namespace Core
}  // namespace Gui
