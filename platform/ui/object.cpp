/*
 * Tests kinship by walking base pointers between class records, and finds records by name in a
 * mutex-guarded table that registration objects fill as they are constructed.
 */
#include "platform/ui/object.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

std::mutex g_mutex;
std::unordered_map<std::string, const CRuntimeClass*>& Registry() {
  // Built on first use, since registrations in other source files may run before this file's
  // statics; never deleted, so lookups during exit still work.
  static auto* m = new std::unordered_map<std::string, const CRuntimeClass*>;
  return *m;
}

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* c) const {
  const CRuntimeClass* mine = GetRuntimeClass();
  return mine && mine->IsDerivedFrom(c);
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  if (!base) return FALSE;
  // Compares record addresses, not names, beginning with this class, so a class counts as derived
  // from itself.
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR className) {
  if (!className) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Registry().find(className);
  return it == Registry().end() ? nullptr : it->second;
}

namespace vqui {
RuntimeClassRegistration::RuntimeClassRegistration(const CRuntimeClass* c) {
  if (!c || !c->m_lpszClassName) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  // A later class with the same name replaces the earlier entry.
  Registry()[c->m_lpszClassName] = c;
}
}  // namespace vqui
