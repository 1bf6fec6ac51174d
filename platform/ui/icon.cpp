/*
 * Decodes image bytes into icons, keeps a table of the living ones and draws them on a DC. A
 * handle is the address of an IconData, and the lookups search the live set before they follow it,
 * so a handle that is not there counts as no icon. LoadIcon keeps one shared icon per module and
 * number, while CreateIconFromBytes makes a separate one that DestroyIcon frees. One mutex guards
 * both containers.
 */
#include "platform/ui/icon.h"

#include <QImage>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "platform/ui/private/gdi_impl.h"
#include "platform/ui/private/uiqt.h"
#include "platform/win/resource.h"

namespace vqui {
namespace {

struct IconData {
  QImage image;  // ARGB32, premultiplied
  bool shared = false;
};

struct Icons {
  std::mutex mutex;
  std::unordered_set<const IconData*> live;
  std::map<std::pair<HMODULE, UINT>, IconData*> byResource;
};

Icons& Table() {
  static auto* t = new Icons;  // outlives static destruction
  return *t;
}

IconData* Live(HICON icon) {
  auto* d = static_cast<IconData*>(icon);
  std::lock_guard<std::mutex> lock(Table().mutex);
  return d && Table().live.count(d) ? d : nullptr;
}

IconData* Decode(const void* bytes, size_t size) {
  // The upper limit is there because the size is passed on as an int.
  if (!bytes || size == 0 || size > 0x7FFFFFFF) return nullptr;
  QImage image = QImage::fromData(static_cast<const uchar*>(bytes), static_cast<int>(size));
  if (image.isNull()) return nullptr;
  auto* d = new IconData;
  d->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return d;
}

}  // namespace

// The copy shares its pixels by reference count, so it stays usable after the icon is destroyed.
QImage IconImage(HICON icon) {
  IconData* d = Live(icon);
  return d ? d->image : QImage();
}

CSize IconSize(HICON icon) {
  IconData* d = Live(icon);
  return d ? CSize(d->image.width(), d->image.height()) : CSize(0, 0);
}

HICON CreateIconFromBytes(const void* bytes, size_t size) {
  IconData* d = Decode(bytes, size);
  if (!d) return nullptr;
  std::lock_guard<std::mutex> lock(Table().mutex);
  Table().live.insert(d);
  return d;
}

}  // namespace vqui

HICON LoadIcon(HINSTANCE module, LPCSTR name) {
  const auto id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
  if (!name || id > 0xFFFF) return nullptr;  // icons are found by number only
  {
    // The lock is not held while decoding, so two threads may decode the same icon; the emplace
    // below decides which one is kept.
    std::lock_guard<std::mutex> lock(vqui::Table().mutex);
    auto it = vqui::Table().byResource.find({module, id});
    if (it != vqui::Table().byResource.end()) return it->second;
  }
  size_t size = 0;
  const void* bytes = vqwin::FindResourceData(module, RT_GROUP_ICON, id, &size);
  vqui::IconData* d = vqui::Decode(bytes, size);
  if (!d) return nullptr;
  d->shared = true;
  std::lock_guard<std::mutex> lock(vqui::Table().mutex);
  auto [it, added] = vqui::Table().byResource.emplace(std::make_pair(module, id), d);
  if (!added) {
    delete d;  // another thread was first
    return it->second;
  }
  // Done under the same lock as the emplace, so no caller can get a cached handle that is not yet
  // live.
  vqui::Table().live.insert(d);
  return d;
}

BOOL DestroyIcon(HICON icon) {
  auto* d = static_cast<vqui::IconData*>(icon);
  std::lock_guard<std::mutex> lock(vqui::Table().mutex);
  // The set is searched before d is read, since a handle not in it may point to freed memory.
  if (!d || !vqui::Table().live.count(d)) return FALSE;
  if (!d->shared) {
    vqui::Table().live.erase(d);
    delete d;
  }
  return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT) {
  CDC* target = CDC::FromHandle(dc);
  const QImage image = vqui::IconImage(icon);
  if (!target || image.isNull()) return FALSE;
  return vqgdi::DCImpl::Of(*target).DrawImage(x, y, image, cx, cy) ? TRUE : FALSE;
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
  const QImage image = vqui::IconImage(icon);
  return !image.isNull() && m_impl->DrawImage(x, y, image) ? TRUE : FALSE;
}
