// Reference-counted objects of the skin package library and the holder that keeps one
// reference to such an object.
//
// A new object starts with a count of 0; whoever receives it takes the first reference
// (usually by storing it in a CSmartPtr). The Release that brings the count to 0 destroys
// the object.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace skins {

class IRootObj {
 public:
  virtual ~IRootObj() = default;
};

class ISmartObject : public IRootObj {
 public:
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;
};

// Count updated with atomic increments and decrements: the object may be shared between
// threads.
template <class Base>
class CSmartObjectImpl : public Base {
 public:
  std::uint32_t AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  std::uint32_t Release() override {
    std::uint32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  CSmartObjectImpl() = default;

 private:
  std::atomic<std::uint32_t> count_{0};
};

// The same with a plain count, for objects used by one thread only.
template <class Base>
class CSTSmartObjectImpl : public Base {
 public:
  std::uint32_t AddRef() override { return ++count_; }
  std::uint32_t Release() override {
    std::uint32_t left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  CSTSmartObjectImpl() = default;

 private:
  std::uint32_t count_ = 0;
};

class CSTSmartObject : public CSTSmartObjectImpl<ISmartObject> {};

// Objects that live only on the stack or inside another object.
class CNoHeapObj {
 public:
  static void* operator new(std::size_t) = delete;
  static void* operator new[](std::size_t) = delete;

 protected:
  CNoHeapObj() = default;
};

template <class T>
class CSmartPtrBase {
 public:
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Drops the held reference.
  void Reset() {
    T* old = std::exchange(p_, nullptr);
    if (old) old->Release();
  }
  // Takes over a reference the caller already owns (no AddRef).
  void Attach(T* p) {
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  // Hands the held reference to the caller.
  T* Detach() { return std::exchange(p_, nullptr); }
  // Drops the held reference and gives the address for an out parameter that hands over
  // a reference (the COM convention).
  T** Receive() {
    Reset();
    return &p_;
  }

 protected:
  CSmartPtrBase() = default;
  explicit CSmartPtrBase(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ~CSmartPtrBase() { Reset(); }

  // Takes a reference on the new object first, then releases the old one, so storing the
  // object already held is safe.
  void Store(T* p) {
    if (p) p->AddRef();
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }

  T* p_ = nullptr;
};

template <class T>
class CSmartPtr : public CSmartPtrBase<T> {
 public:
  CSmartPtr() = default;
  CSmartPtr(T* p) : CSmartPtrBase<T>(p) {}  // NOLINT: implicit like a plain pointer
  CSmartPtr(const CSmartPtr& other) : CSmartPtrBase<T>(other.p_) {}
  CSmartPtr(CSmartPtr&& other) noexcept { this->p_ = other.Detach(); }
  ~CSmartPtr() = default;

  CSmartPtr& operator=(T* p) {
    this->Store(p);
    return *this;
  }
  CSmartPtr& operator=(const CSmartPtr& other) {
    this->Store(other.p_);
    return *this;
  }
  CSmartPtr& operator=(CSmartPtr&& other) noexcept {
    if (this != &other) this->Attach(other.Detach());
    return *this;
  }
};

}  // namespace skins
