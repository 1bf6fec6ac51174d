// The framework's object root: run-time class information and dynamic creation by class.
// A class declares DECLARE_DYNAMIC (IsKindOf) or DECLARE_DYNCREATE (also CreateObject)
// in its body and IMPLEMENT_DYNAMIC / IMPLEMENT_DYNCREATE in its source file.
#pragma once

#include "platform/win/win32.h"

class CObject;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();  // null for classes that cannot be created by class
  const CRuntimeClass* m_pBaseClass;

  // A new object of the class, or null when the class is not dynamically creatable.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
  // The registered class of that name, or null.
  static const CRuntimeClass* FromName(LPCSTR className);
};

namespace vqui {
// Registers a class under its name (done by the IMPLEMENT_ macros).
struct RuntimeClassRegistration {
  explicit RuntimeClassRegistration(const CRuntimeClass* c);
};
}  // namespace vqui

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* c) const;

  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)             \
 public:                                        \
  static const CRuntimeClass class##class_name; \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define VQ_IMPLEMENT_RUNTIMECLASS(class_name, base_name, create_fn)                                       \
  const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), \
                                                       create_fn, RUNTIME_CLASS(base_name)};              \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }          \
  static const vqui::RuntimeClassRegistration vq_rtc_reg_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_name) VQ_IMPLEMENT_RUNTIMECLASS(class_name, base_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)               \
  CObject* class_name::CreateObject() { return new class_name; } \
  VQ_IMPLEMENT_RUNTIMECLASS(class_name, base_name, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_name, schema) IMPLEMENT_DYNCREATE(class_name, base_name)

// Downcast that answers null when the object is not of the class.
#define DYNAMIC_DOWNCAST(class_name, object) \
  ((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name)) ? static_cast<class_name*>(object) : nullptr)
#define STATIC_DOWNCAST(class_name, object) static_cast<class_name*>(object)
