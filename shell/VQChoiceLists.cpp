/*
 * Holds the texts and codes of the parameter lists and fills the combo boxes from them. The fixed
 * lists pass a table to FillEntries; the full scales are computed, and the pinhole list can swap
 * its table while in use. Table order is display order, so code that needs the meaning of a choice
 * must use the item data and not the index.
 */
#include "shell/VQChoiceLists.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const VQListEntry kOnOff[] = {{"On", 1}, {"Off", 0}};
const VQListEntry kPlane[] = {{"Focal Plane", 1}, {"Reference Plane", 0}};
const VQListEntry kSmallPinholes[] = {{"10 um", 1}, {"50 um", 2}};
const VQListEntry kLargePinholes[] = {{"100 um", 3}, {"500 um", 4}};
// The codes do not follow the rows: "Internal 2Wi" stands fourth but has code 8. \xB2 is the
// superscript two of the Western code page, and the space after it ends the escape.
const VQListEntry kResultSelect[] = {
    {"Off", 0},          {"M\xB2 / K", 1},    {"Internal 2Wo", 2},
    {"Internal 2Wi", 8}, {"Internal 2Wd", 3}, {"Internal Divergence", 4},
    {"External 2Wo", 5}, {"External 2We", 6}, {"External Divergence", 7},
};
const VQListEntry kZoom[] = {{"1  X", 1}, {"2  X", 2}, {"4  X", 4}, {"8  X", 8}, {"16 X", 16}};
const VQListEntry kDataSelect[] = {{"External", 1}, {"Internal", 2}, {"Transform", 3}};
const VQListEntry kDisplaySelect[] = {{"Current Focus", 1}, {"Live", 2}};
const VQListEntry kPropagation[] = {{"External Propagation", 1}, {"Internal Propagation", 2}};
const VQListEntry kFilter[] = {{"None", 0}, {"95 %", 1}, {"90 %", 2}, {"80 %", 3}};
const VQListEntry kPointingOption[] = {{"Absolute", 1}, {"Relative", 2}};
const VQListEntry kPointingMode[] = {{"Angular", 1}, {"Translational", 2}};
// "Wide" is shown before "Narrow" although its code is higher.
const VQListEntry kTruncation[] = {{"Off", 0}, {"Wide", 2}, {"Narrow", 1}};

}  // namespace

void VQOnOffCombo::Fill() { FillEntries(kOnOff); }
void VQToggleCombo::Fill() { FillEntries(kOnOff); }
void VQPlaneCombo::Fill() { FillEntries(kPlane); }
void VQPinholeCombo::Fill() { FillEntries(kSmallPinholes); }
void VQResultSelectCombo::Fill() { FillEntries(kResultSelect); }
void VQZoomCombo::Fill() { FillEntries(kZoom); }
// "Transform" must stay last in its table, since a count of 2 is what leaves it out.
void VQDataSelectCombo::Fill() { FillEntries(kDataSelect, m_bTransform == 1 ? 3 : 2); }
void VQDisplaySelectCombo::Fill() { FillEntries(kDisplaySelect); }
void VQPropagationCombo::Fill() { FillEntries(kPropagation); }
void VQFilterCombo::Fill() { FillEntries(kFilter); }
void VQPointingOptionCombo::Fill() { FillEntries(kPointingOption); }
void VQPointingModeCombo::Fill() { FillEntries(kPointingMode); }
void VQTruncationCombo::Fill() { FillEntries(kTruncation); }

void VQFullScaleCombo::Fill() {
  // The scales are counts of 0.01: the text is the item data divided by 100.
  std::vector<std::string> texts;
  std::vector<VQListEntry> entries{{"Auto", 0}};
  // The loop makes 17 texts, from 1 (2 to the power 0) to 65536 (2 to the power 16).
  texts.reserve(17);
  for (int data = 1; data <= 65536; data *= 2) {
    char text[16];
    // Integer arithmetic keeps the text exact: 128 gives "1.28", and 4 gives "0.04" through the
    // padded remainder.
    std::snprintf(text, sizeof text, "%d.%02d", data / 100, data % 100);
    texts.emplace_back(text);
  }
  // Entries point into the strings, so they are built only once the vector has stopped growing;
  // data doubles in step with the first loop to pair each text with its code.
  int data = 1;
  for (const std::string& t : texts) {
    entries.push_back({t.c_str(), data});
    data *= 2;
  }
  FillEntries(entries.data(), entries.size());
}

void VQPinholeCombo::SetLargeSet(BOOL large) {
  if (!m_hWnd) return;
  // Read before ResetContent, which drops the selection. With nothing selected it is -1, and
  // setting -1 again leaves the list unselected.
  const int selected = GetCurSel();
  ResetContent();
  if (large) AddEntries(kLargePinholes, 2);
  else AddEntries(kSmallPinholes, 2);
  // The index stays but the code changes, for example from 2 to 4 at index 1. SetCurSel sends no
  // selection-change notice, so the owner must fetch the new code itself.
  SetCurSel(selected);
}

void VQPinholeItem::SetLargePinholes(BOOL large) {
  if (m_bCreated && m_pList) GetTypedList()->SetLargeSet(large);
}

VQDataSelectItem::VQDataSelectItem(UINT id, int transform) : VQComboItem(id) {
  // Made here because VQListItem builds its list without arguments, while this one needs the
  // transform flag before it is filled.
  m_pList = new VQDataSelectCombo(transform);
}
