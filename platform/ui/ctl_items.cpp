// The entries of the combo box and the list box: the messages both answer alike.
#include "platform/ui/private/ctl_impl.h"

namespace vqui {

// Keeps the entries of a list and answers the messages that add, remove, find, select and read
// them, so that two controls can share one implementation. The two tables map each operation to
// the control's own message number, and HandleListMessage compares the incoming message with the
// table it is given. It edits the ListItems in place and calls back to the control to measure a
// new entry and to react to a change. ListEntryText works from the other side and fetches an
// entry's text through messages.
const ListMessages kComboMessages = {
    CB_ADDSTRING,    CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT,
    CB_GETCURSEL,    CB_GETLBTEXT,    CB_GETLBTEXTLEN, CB_FINDSTRING,   CB_FINDSTRINGEXACT,
    CB_SELECTSTRING, CB_GETITEMDATA,  CB_SETITEMDATA,  CB_ERR};
// Filled by position, in the same order as the table above; two entries swapped here would make
// one message act as another.
const ListMessages kListBoxMessages = {
    LB_ADDSTRING,    LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT,
    LB_GETCURSEL,    LB_GETTEXT,      LB_GETTEXTLEN,   LB_FINDSTRING,   LB_FINDSTRINGEXACT,
    LB_SELECTSTRING, LB_GETITEMDATA,  LB_SETITEMDATA,  LB_ERR};

int ListItems::Find(int startAfter, const std::string& s, bool exact) const {
  const int n = Count();
  if (n == 0) return -1;
  // The search starts behind startAfter and wraps, so that entry itself is tried last. With 5
  // entries and startAfter 3 the order is 4, 0, 1, 2, 3; -1 or an index past the end starts at 0.
  const int start = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (start + k) % n;
    if (exact ? ctl::CompareNoCase(items[i].text, s) == 0 : ctl::StartsWithNoCase(items[i].text, s)) return i;
  }
  return -1;
}

// Returns true when the message belongs to the table, even if the request fails and *result is the
// error value; false leaves *result untouched.
bool HandleListMessage(ListItems& list, const ListMessages& m, bool hasStrings, bool sortStyle, UINT message,
                       WPARAM wParam, LPARAM lParam, LRESULT* result, const std::function<void(int)>& added,
                       const std::function<void()>& changed) {
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  if (message == m.addString || message == m.insertString) {
    ListItems::Item item;
    if (hasStrings) item.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    else item.data = static_cast<DWORD_PTR>(lParam);
    int at = message == m.addString ? -1 : index;
    if (message == m.addString && sortStyle && hasStrings) {
      // Equal texts are passed over, so a new duplicate lands behind the old ones: "b" added to a,
      // B, c goes to index 2.
      at = 0;
      while (at < list.Count() && ctl::CompareNoCase(list.items[at].text, item.text) <= 0) ++at;
    } else if (at < 0) {
      at = list.Count();
    } else if (at > list.Count()) {
      *result = m.error;
      return true;
    }
    list.items.insert(list.items.begin() + at, item);
    // Keeps the selection on the same entry; at is never negative here, so a cur of -1 stays -1.
    if (list.cur >= at) ++list.cur;
    *result = at;
    added(at);
    changed();
    return true;
  }
  if (message == m.deleteString) {
    if (!list.Valid(index)) {
      *result = m.error;
      return true;
    }
    list.items.erase(list.items.begin() + index);
    if (list.cur == index) list.cur = -1;
    else if (list.cur > index) --list.cur;
    *result = list.Count();
    changed();
    return true;
  }
  if (message == m.resetContent) {
    list.items.clear();
    list.cur = -1;
    *result = 0;
    changed();
    return true;
  }
  if (message == m.getCount) {
    *result = list.Count();
    return true;
  }
  if (message == m.getCurSel) {
    *result = list.cur;
    return true;
  }
  if (message == m.getText || message == m.getTextLen) {
    if (!list.Valid(index)) {
      *result = m.error;
    } else if (!hasStrings) {
      // An entry of a list without strings is its data.
      if (message == m.getText && lParam) *reinterpret_cast<DWORD_PTR*>(lParam) = list.items[index].data;
      *result = sizeof(DWORD_PTR);
    } else if (message == m.getTextLen) {
      *result = static_cast<LRESULT>(list.items[index].text.size());
    } else {
      // The copy is told that the buffer holds size + 1 bytes, so the caller must provide that
      // much.
      const std::string& text = list.items[index].text;
      *result = ctl::CopyText(text, reinterpret_cast<char*>(lParam), static_cast<int>(text.size()) + 1);
    }
    return true;
  }
  if (message == m.findString || message == m.findStringExact || message == m.selectString) {
    int found = -1;
    if (hasStrings) {
      found = list.Find(index, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", message == m.findStringExact);
    } else {
      // Without strings the data values are compared from the first entry on; index plays no part.
      for (int k = 0; k < list.Count() && found < 0; ++k)
        if (list.items[k].data == static_cast<DWORD_PTR>(lParam)) found = k;
    }
    if (message == m.selectString && found >= 0) {
      list.cur = found;
      changed();
    }
    *result = found >= 0 ? found : m.error;
    return true;
  }
  if (message == m.getItemData) {
    *result = list.Valid(index) ? static_cast<LRESULT>(list.items[index].data) : m.error;
    return true;
  }
  if (message == m.setItemData) {
    if (!list.Valid(index)) {
      *result = m.error;
      return true;
    }
    list.items[index].data = static_cast<DWORD_PTR>(lParam);
    *result = 0;
    return true;
  }
  return false;
}

std::string ListEntryText(const CWnd* list, UINT lengthMessage, UINT textMessage, int index) {
  auto* w = const_cast<CWnd*>(list);
  const int n = static_cast<int>(w->SendMessage(lengthMessage, static_cast<WPARAM>(index)));
  if (n < 0) return std::string();
  // One byte more than the reported length, for the terminator; the resize below cuts it off
  // again.
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  const int got = static_cast<int>(
      w->SendMessage(textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&buffer[0])));
  buffer.resize(static_cast<size_t>(std::max(0, std::min(got, n))));
  return buffer;
}

}  // namespace vqui
