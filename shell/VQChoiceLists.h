// The fixed-choice lists of the parameter panels and the row kinds that edit with them.
// Each list fills itself once with its texts and item data, in this order, and selects
// entry 0; a row reports the item data of the chosen entry and SetValue selects by it, so
// the item data are the codes the views and the data set keep.
#pragma once

#include "shell/VQItemEditors.h"
#include "shell/VQPropertyItem.h"

// ---- the general lists ----------------------------------------------------------------------
// "On" 1, "Off" 0.
class VQOnOffCombo : public VQItemCombo {
 protected:
  void Fill() override;
};
// The same list as VQOnOffCombo.
class VQToggleCombo : public VQItemCombo {
 protected:
  void Fill() override;
};
// "Focal Plane" 1, "Reference Plane" 0.
class VQPlaneCombo : public VQItemCombo {
 protected:
  void Fill() override;
};
// The pinholes of the head's small set ("10 um" 1, "50 um" 2) or, for pyroelectric
// detectors, of the large set ("100 um" 3, "500 um" 4). Filled with the small set.
class VQPinholeCombo : public VQItemCombo {
 public:
  // Refills with the large (TRUE) or the small set, keeping the selected index.
  void SetLargeSet(BOOL large);

 protected:
  void Fill() override;
};
// "Off" 0, "M\xB2 / K" 1, "Internal 2Wo" 2, "Internal 2Wi" 8, "Internal 2Wd" 3, "Internal
// Divergence" 4, "External 2Wo" 5, "External 2We" 6, "External Divergence" 7.
class VQResultSelectCombo : public VQItemCombo {
 protected:
  void Fill() override;
};
// "1  X" 1, "2  X" 2, "4  X" 4, "8  X" 8, "16 X" 16.
class VQZoomCombo : public VQItemCombo {
 protected:
  void Fill() override;
};

// ---- the mode-setup lists -------------------------------------------------------------------
// "External" 1, "Internal" 2, and "Transform" 3 when made with the Transform flag 1.
class VQDataSelectCombo : public VQItemCombo {
 public:
  explicit VQDataSelectCombo(int transform) : m_bTransform(transform) {}
  int m_bTransform;

 protected:
  void Fill() override;
};
// "Current Focus" 1, "Live" 2.
class VQDisplaySelectCombo : public VQItemCombo {
 protected:
  void Fill() override;
};
// "External Propagation" 1, "Internal Propagation" 2.
class VQPropagationCombo : public VQItemCombo {
 protected:
  void Fill() override;
};
// "Auto" 0, then the full scales 0.01 to 655.36: item data the powers of two 1 to 65536,
// texts the item data divided by 100.
class VQFullScaleCombo : public VQItemCombo {
 protected:
  void Fill() override;
};
// "None" 0, "95 %" 1, "90 %" 2, "80 %" 3.
class VQFilterCombo : public VQItemCombo {
 protected:
  void Fill() override;
};
// "Absolute" 1, "Relative" 2.
class VQPointingOptionCombo : public VQItemCombo {
 protected:
  void Fill() override;
};
// "Angular" 1, "Translational" 2.
class VQPointingModeCombo : public VQItemCombo {
 protected:
  void Fill() override;
};
// "Off" 0, "Wide" 2, "Narrow" 1.
class VQTruncationCombo : public VQItemCombo {
 protected:
  void Fill() override;
};

// ---- the list rows ----------------------------------------------------------------------
// A list row whose list is a List, made with new and owned by the row.
template <class List>
class VQListItem : public VQComboItem {
 public:
  explicit VQListItem(UINT id) : VQComboItem(id) { m_pList = new List; }
  List* GetTypedList() const { return static_cast<List*>(m_pList); }
};

class VQOnOffItem : public VQListItem<VQOnOffCombo> {
 public:
  using VQListItem::VQListItem;
};
class VQToggleItem : public VQListItem<VQToggleCombo> {
 public:
  using VQListItem::VQListItem;
};
class VQPlaneItem : public VQListItem<VQPlaneCombo> {
 public:
  using VQListItem::VQListItem;
};
class VQPinholeItem : public VQListItem<VQPinholeCombo> {
 public:
  using VQListItem::VQListItem;
  // The large set for TRUE, the small set for FALSE, keeping the selected index (a row
  // showing "50 um" shows "500 um" after the switch). Nothing before the list exists.
  void SetLargePinholes(BOOL large);
};
class VQResultSelectItem : public VQListItem<VQResultSelectCombo> {
 public:
  using VQListItem::VQListItem;
};
class VQZoomItem : public VQListItem<VQZoomCombo> {
 public:
  using VQListItem::VQListItem;
};

class VQDataSelectItem : public VQComboItem {
 public:
  VQDataSelectItem(UINT id, int transform);
};
class VQDisplaySelectItem : public VQListItem<VQDisplaySelectCombo> {
 public:
  using VQListItem::VQListItem;
};
class VQPropagationItem : public VQListItem<VQPropagationCombo> {
 public:
  using VQListItem::VQListItem;
};
class VQFullScaleItem : public VQListItem<VQFullScaleCombo> {
 public:
  using VQListItem::VQListItem;
};
class VQFilterItem : public VQListItem<VQFilterCombo> {
 public:
  using VQListItem::VQListItem;
};
class VQPointingOptionItem : public VQListItem<VQPointingOptionCombo> {
 public:
  using VQListItem::VQListItem;
};
class VQPointingModeItem : public VQListItem<VQPointingModeCombo> {
 public:
  using VQListItem::VQListItem;
};
class VQTruncationItem : public VQListItem<VQTruncationCombo> {
 public:
  using VQListItem::VQListItem;
};
