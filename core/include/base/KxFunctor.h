#ifndef KXFUNCTOR_H
#define KXFUNCTOR_H

// Named callable objects: a free function, or an object and one of its
// methods, with up to four stored arguments and an optional result.
//
// Calling invoke with fewer arguments than the target takes fills the rest
// from the stored values, in order: invoke(a) on a two-argument functor calls
// the target with (a, stored2). Functors do not own the object or the
// function they point to; whoever makes a functor frees it, after removing
// it from every list that points to it.
//
// A functor whose object, method or function is null does nothing when
// invoked (result kinds give a value-initialised result) and writes an
// "ASSERT" line to the log.

#include <string>
#include <type_traits>

// Writes the "ASSERT" line for a functor invoked without a target.
void kxFunctorAssertNoTarget(const char *name);

class KxFunctor
{
public:
  KxFunctor() {}
  virtual ~KxFunctor() {}
  /// Calls the target with every stored argument.
  virtual void invoke() = 0;
  virtual const char *getName() { return myName.c_str(); }
  virtual void setName(const char *name) { myName = (name != nullptr) ? name : ""; }
  /// printf-style name; the whole text is kept.
  virtual void setNameFormatted(const char *format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;

protected:
  std::string myName;
};

// ---------------------------------------------------------------------------
// Abstract argument kinds
// ---------------------------------------------------------------------------

template <class P1>
class KxFunctor1 : public KxFunctor
{
public:
  using KxFunctor::invoke;
  virtual void invoke(P1 p1) = 0;
};

template <class P1, class P2>
class KxFunctor2 : public KxFunctor1<P1>
{
public:
  using KxFunctor1<P1>::invoke;
  virtual void invoke(P1 p1, P2 p2) = 0;
};

template <class P1, class P2, class P3>
class KxFunctor3 : public KxFunctor2<P1, P2>
{
public:
  using KxFunctor2<P1, P2>::invoke;
  virtual void invoke(P1 p1, P2 p2, P3 p3) = 0;
};

template <class P1, class P2, class P3, class P4>
class KxFunctor4 : public KxFunctor3<P1, P2, P3>
{
public:
  using KxFunctor3<P1, P2, P3>::invoke;
  virtual void invoke(P1 p1, P2 p2, P3 p3, P4 p4) = 0;
};

// ---------------------------------------------------------------------------
// Object and method, no result
// ---------------------------------------------------------------------------

template <class T>
class KxFunctorC : public KxFunctor
{
public:
  typedef void (T::*Method)();
  KxFunctorC() {}
  KxFunctorC(T *obj, Method func) : myObj(obj), myFunc(func) {}
  KxFunctorC(T &obj, Method func) : myObj(&obj), myFunc(func) {}

  void invoke() override
  {
    if (myObj == nullptr || myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(myName.c_str());
      return;
    }
    (myObj->*myFunc)();
  }
  virtual void setObject(T *obj) { myObj = obj; }
  virtual void setObject(T &obj) { myObj = &obj; }

protected:
  T *myObj = nullptr;
  Method myFunc = nullptr;
};

template <class T, class P1>
class KxFunctor1C : public KxFunctor1<P1>
{
public:
  typedef void (T::*Method)(P1);
  KxFunctor1C() {}
  KxFunctor1C(T *obj, Method func) : myObj(obj), myFunc(func) {}
  KxFunctor1C(T *obj, Method func, P1 p1) : myObj(obj), myFunc(func), myP1(p1) {}
  KxFunctor1C(T &obj, Method func) : myObj(&obj), myFunc(func) {}
  KxFunctor1C(T &obj, Method func, P1 p1) : myObj(&obj), myFunc(func), myP1(p1) {}

  void invoke() override { invoke(myP1); }
  void invoke(P1 p1) override
  {
    if (myObj == nullptr || myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return;
    }
    (myObj->*myFunc)(p1);
  }
  virtual void setObject(T *obj) { myObj = obj; }
  virtual void setObject(T &obj) { myObj = &obj; }
  virtual void setArg1(P1 p1) { myP1 = p1; }

protected:
  T *myObj = nullptr;
  Method myFunc = nullptr;
  std::decay_t<P1> myP1{};
};

template <class T, class P1, class P2>
class KxFunctor2C : public KxFunctor2<P1, P2>
{
public:
  typedef void (T::*Method)(P1, P2);
  KxFunctor2C() {}
  KxFunctor2C(T *obj, Method func) : myObj(obj), myFunc(func) {}
  KxFunctor2C(T *obj, Method func, P1 p1) : myObj(obj), myFunc(func), myP1(p1) {}
  KxFunctor2C(T *obj, Method func, P1 p1, P2 p2) : myObj(obj), myFunc(func), myP1(p1), myP2(p2) {}
  KxFunctor2C(T &obj, Method func) : myObj(&obj), myFunc(func) {}
  KxFunctor2C(T &obj, Method func, P1 p1) : myObj(&obj), myFunc(func), myP1(p1) {}
  KxFunctor2C(T &obj, Method func, P1 p1, P2 p2) : myObj(&obj), myFunc(func), myP1(p1), myP2(p2) {}

  void invoke() override { invoke(myP1, myP2); }
  void invoke(P1 p1) override { invoke(p1, myP2); }
  void invoke(P1 p1, P2 p2) override
  {
    if (myObj == nullptr || myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return;
    }
    (myObj->*myFunc)(p1, p2);
  }
  virtual void setObject(T *obj) { myObj = obj; }
  virtual void setObject(T &obj) { myObj = &obj; }
  virtual void setArg1(P1 p1) { myP1 = p1; }
  virtual void setArg2(P2 p2) { myP2 = p2; }

protected:
  T *myObj = nullptr;
  Method myFunc = nullptr;
  std::decay_t<P1> myP1{};
  std::decay_t<P2> myP2{};
};

template <class T, class P1, class P2, class P3>
class KxFunctor3C : public KxFunctor3<P1, P2, P3>
{
public:
  typedef void (T::*Method)(P1, P2, P3);
  KxFunctor3C() {}
  KxFunctor3C(T *obj, Method func) : myObj(obj), myFunc(func) {}
  KxFunctor3C(T *obj, Method func, P1 p1) : myObj(obj), myFunc(func), myP1(p1) {}
  KxFunctor3C(T *obj, Method func, P1 p1, P2 p2) : myObj(obj), myFunc(func), myP1(p1), myP2(p2) {}
  KxFunctor3C(T *obj, Method func, P1 p1, P2 p2, P3 p3)
      : myObj(obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3)
  {
  }
  KxFunctor3C(T &obj, Method func) : myObj(&obj), myFunc(func) {}
  KxFunctor3C(T &obj, Method func, P1 p1) : myObj(&obj), myFunc(func), myP1(p1) {}
  KxFunctor3C(T &obj, Method func, P1 p1, P2 p2) : myObj(&obj), myFunc(func), myP1(p1), myP2(p2) {}
  KxFunctor3C(T &obj, Method func, P1 p1, P2 p2, P3 p3)
      : myObj(&obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3)
  {
  }

  void invoke() override { invoke(myP1, myP2, myP3); }
  void invoke(P1 p1) override { invoke(p1, myP2, myP3); }
  void invoke(P1 p1, P2 p2) override { invoke(p1, p2, myP3); }
  void invoke(P1 p1, P2 p2, P3 p3) override
  {
    if (myObj == nullptr || myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return;
    }
    (myObj->*myFunc)(p1, p2, p3);
  }
  virtual void setObject(T *obj) { myObj = obj; }
  virtual void setObject(T &obj) { myObj = &obj; }
  virtual void setArg1(P1 p1) { myP1 = p1; }
  virtual void setArg2(P2 p2) { myP2 = p2; }
  virtual void setArg3(P3 p3) { myP3 = p3; }

protected:
  T *myObj = nullptr;
  Method myFunc = nullptr;
  std::decay_t<P1> myP1{};
  std::decay_t<P2> myP2{};
  std::decay_t<P3> myP3{};
};

template <class T, class P1, class P2, class P3, class P4>
class KxFunctor4C : public KxFunctor4<P1, P2, P3, P4>
{
public:
  typedef void (T::*Method)(P1, P2, P3, P4);
  KxFunctor4C() {}
  KxFunctor4C(T *obj, Method func) : myObj(obj), myFunc(func) {}
  KxFunctor4C(T *obj, Method func, P1 p1) : myObj(obj), myFunc(func), myP1(p1) {}
  KxFunctor4C(T *obj, Method func, P1 p1, P2 p2) : myObj(obj), myFunc(func), myP1(p1), myP2(p2) {}
  KxFunctor4C(T *obj, Method func, P1 p1, P2 p2, P3 p3)
      : myObj(obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3)
  {
  }
  KxFunctor4C(T *obj, Method func, P1 p1, P2 p2, P3 p3, P4 p4)
      : myObj(obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3), myP4(p4)
  {
  }
  KxFunctor4C(T &obj, Method func) : myObj(&obj), myFunc(func) {}
  KxFunctor4C(T &obj, Method func, P1 p1) : myObj(&obj), myFunc(func), myP1(p1) {}
  KxFunctor4C(T &obj, Method func, P1 p1, P2 p2) : myObj(&obj), myFunc(func), myP1(p1), myP2(p2) {}
  KxFunctor4C(T &obj, Method func, P1 p1, P2 p2, P3 p3)
      : myObj(&obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3)
  {
  }
  KxFunctor4C(T &obj, Method func, P1 p1, P2 p2, P3 p3, P4 p4)
      : myObj(&obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3), myP4(p4)
  {
  }

  void invoke() override { invoke(myP1, myP2, myP3, myP4); }
  void invoke(P1 p1) override { invoke(p1, myP2, myP3, myP4); }
  void invoke(P1 p1, P2 p2) override { invoke(p1, p2, myP3, myP4); }
  void invoke(P1 p1, P2 p2, P3 p3) override { invoke(p1, p2, p3, myP4); }
  void invoke(P1 p1, P2 p2, P3 p3, P4 p4) override
  {
    if (myObj == nullptr || myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return;
    }
    (myObj->*myFunc)(p1, p2, p3, p4);
  }
  virtual void setObject(T *obj) { myObj = obj; }
  virtual void setObject(T &obj) { myObj = &obj; }
  virtual void setArg1(P1 p1) { myP1 = p1; }
  virtual void setArg2(P2 p2) { myP2 = p2; }
  virtual void setArg3(P3 p3) { myP3 = p3; }
  virtual void setArg4(P4 p4) { myP4 = p4; }

protected:
  T *myObj = nullptr;
  Method myFunc = nullptr;
  std::decay_t<P1> myP1{};
  std::decay_t<P2> myP2{};
  std::decay_t<P3> myP3{};
  std::decay_t<P4> myP4{};
};

// ---------------------------------------------------------------------------
// Abstract result kinds
// ---------------------------------------------------------------------------

template <class R>
class KxRetFunctor : public KxFunctor
{
public:
  /// Calls the target and drops the result.
  void invoke() override { invokeWithResult(); }
  virtual R invokeWithResult() = 0;
};

template <class R, class P1>
class KxRetFunctor1 : public KxRetFunctor<R>
{
public:
  using KxRetFunctor<R>::invokeWithResult;
  virtual R invokeWithResult(P1 p1) = 0;
};

template <class R, class P1, class P2>
class KxRetFunctor2 : public KxRetFunctor1<R, P1>
{
public:
  using KxRetFunctor1<R, P1>::invokeWithResult;
  virtual R invokeWithResult(P1 p1, P2 p2) = 0;
};

template <class R, class P1, class P2, class P3>
class KxRetFunctor3 : public KxRetFunctor2<R, P1, P2>
{
public:
  using KxRetFunctor2<R, P1, P2>::invokeWithResult;
  virtual R invokeWithResult(P1 p1, P2 p2, P3 p3) = 0;
};

// ---------------------------------------------------------------------------
// Object and method with a result
// ---------------------------------------------------------------------------

template <class R, class T>
class KxRetFunctorC : public KxRetFunctor<R>
{
public:
  typedef R (T::*Method)();
  KxRetFunctorC() {}
  KxRetFunctorC(T *obj, Method func) : myObj(obj), myFunc(func) {}
  KxRetFunctorC(T &obj, Method func) : myObj(&obj), myFunc(func) {}

  R invokeWithResult() override
  {
    if (myObj == nullptr || myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return R();
    }
    return (myObj->*myFunc)();
  }
  virtual void setObject(T *obj) { myObj = obj; }
  virtual void setObject(T &obj) { myObj = &obj; }

protected:
  T *myObj = nullptr;
  Method myFunc = nullptr;
};

template <class R, class T, class P1>
class KxRetFunctor1C : public KxRetFunctor1<R, P1>
{
public:
  typedef R (T::*Method)(P1);
  KxRetFunctor1C() {}
  KxRetFunctor1C(T *obj, Method func) : myObj(obj), myFunc(func) {}
  KxRetFunctor1C(T *obj, Method func, P1 p1) : myObj(obj), myFunc(func), myP1(p1) {}
  KxRetFunctor1C(T &obj, Method func) : myObj(&obj), myFunc(func) {}
  KxRetFunctor1C(T &obj, Method func, P1 p1) : myObj(&obj), myFunc(func), myP1(p1) {}

  R invokeWithResult() override { return invokeWithResult(myP1); }
  R invokeWithResult(P1 p1) override
  {
    if (myObj == nullptr || myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return R();
    }
    return (myObj->*myFunc)(p1);
  }
  virtual void setObject(T *obj) { myObj = obj; }
  virtual void setObject(T &obj) { myObj = &obj; }
  virtual void setArg1(P1 p1) { myP1 = p1; }

protected:
  T *myObj = nullptr;
  Method myFunc = nullptr;
  std::decay_t<P1> myP1{};
};

template <class R, class T, class P1, class P2>
class KxRetFunctor2C : public KxRetFunctor2<R, P1, P2>
{
public:
  typedef R (T::*Method)(P1, P2);
  KxRetFunctor2C() {}
  KxRetFunctor2C(T *obj, Method func) : myObj(obj), myFunc(func) {}
  KxRetFunctor2C(T *obj, Method func, P1 p1) : myObj(obj), myFunc(func), myP1(p1) {}
  KxRetFunctor2C(T *obj, Method func, P1 p1, P2 p2) : myObj(obj), myFunc(func), myP1(p1), myP2(p2)
  {
  }
  KxRetFunctor2C(T &obj, Method func) : myObj(&obj), myFunc(func) {}
  KxRetFunctor2C(T &obj, Method func, P1 p1) : myObj(&obj), myFunc(func), myP1(p1) {}
  KxRetFunctor2C(T &obj, Method func, P1 p1, P2 p2) : myObj(&obj), myFunc(func), myP1(p1), myP2(p2)
  {
  }

  R invokeWithResult() override { return invokeWithResult(myP1, myP2); }
  R invokeWithResult(P1 p1) override { return invokeWithResult(p1, myP2); }
  R invokeWithResult(P1 p1, P2 p2) override
  {
    if (myObj == nullptr || myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return R();
    }
    return (myObj->*myFunc)(p1, p2);
  }
  virtual void setObject(T *obj) { myObj = obj; }
  virtual void setObject(T &obj) { myObj = &obj; }
  virtual void setArg1(P1 p1) { myP1 = p1; }
  virtual void setArg2(P2 p2) { myP2 = p2; }

protected:
  T *myObj = nullptr;
  Method myFunc = nullptr;
  std::decay_t<P1> myP1{};
  std::decay_t<P2> myP2{};
};

template <class R, class T, class P1, class P2, class P3>
class KxRetFunctor3C : public KxRetFunctor3<R, P1, P2, P3>
{
public:
  typedef R (T::*Method)(P1, P2, P3);
  KxRetFunctor3C() {}
  KxRetFunctor3C(T *obj, Method func) : myObj(obj), myFunc(func) {}
  KxRetFunctor3C(T *obj, Method func, P1 p1) : myObj(obj), myFunc(func), myP1(p1) {}
  KxRetFunctor3C(T *obj, Method func, P1 p1, P2 p2) : myObj(obj), myFunc(func), myP1(p1), myP2(p2)
  {
  }
  KxRetFunctor3C(T *obj, Method func, P1 p1, P2 p2, P3 p3)
      : myObj(obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3)
  {
  }
  KxRetFunctor3C(T &obj, Method func) : myObj(&obj), myFunc(func) {}
  KxRetFunctor3C(T &obj, Method func, P1 p1) : myObj(&obj), myFunc(func), myP1(p1) {}
  KxRetFunctor3C(T &obj, Method func, P1 p1, P2 p2) : myObj(&obj), myFunc(func), myP1(p1), myP2(p2)
  {
  }
  KxRetFunctor3C(T &obj, Method func, P1 p1, P2 p2, P3 p3)
      : myObj(&obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3)
  {
  }

  R invokeWithResult() override { return invokeWithResult(myP1, myP2, myP3); }
  R invokeWithResult(P1 p1) override { return invokeWithResult(p1, myP2, myP3); }
  R invokeWithResult(P1 p1, P2 p2) override { return invokeWithResult(p1, p2, myP3); }
  R invokeWithResult(P1 p1, P2 p2, P3 p3) override
  {
    if (myObj == nullptr || myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return R();
    }
    return (myObj->*myFunc)(p1, p2, p3);
  }
  virtual void setObject(T *obj) { myObj = obj; }
  virtual void setObject(T &obj) { myObj = &obj; }
  virtual void setArg1(P1 p1) { myP1 = p1; }
  virtual void setArg2(P2 p2) { myP2 = p2; }
  virtual void setArg3(P3 p3) { myP3 = p3; }

protected:
  T *myObj = nullptr;
  Method myFunc = nullptr;
  std::decay_t<P1> myP1{};
  std::decay_t<P2> myP2{};
  std::decay_t<P3> myP3{};
};

// ---------------------------------------------------------------------------
// Free functions
// ---------------------------------------------------------------------------

template <class P1>
class KxGlobalFunctor1 : public KxFunctor1<P1>
{
public:
  typedef void (*Function)(P1);
  KxGlobalFunctor1() {}
  explicit KxGlobalFunctor1(Function func) : myFunc(func) {}
  KxGlobalFunctor1(Function func, P1 p1) : myFunc(func), myP1(p1) {}

  void invoke() override { invoke(myP1); }
  void invoke(P1 p1) override
  {
    if (myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return;
    }
    (*myFunc)(p1);
  }
  virtual void setArg1(P1 p1) { myP1 = p1; }

protected:
  Function myFunc = nullptr;
  std::decay_t<P1> myP1{};
};

template <class P1, class P2>
class KxGlobalFunctor2 : public KxFunctor2<P1, P2>
{
public:
  typedef void (*Function)(P1, P2);
  KxGlobalFunctor2() {}
  explicit KxGlobalFunctor2(Function func) : myFunc(func) {}
  KxGlobalFunctor2(Function func, P1 p1) : myFunc(func), myP1(p1) {}
  KxGlobalFunctor2(Function func, P1 p1, P2 p2) : myFunc(func), myP1(p1), myP2(p2) {}

  void invoke() override { invoke(myP1, myP2); }
  void invoke(P1 p1) override { invoke(p1, myP2); }
  void invoke(P1 p1, P2 p2) override
  {
    if (myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return;
    }
    (*myFunc)(p1, p2);
  }
  virtual void setArg1(P1 p1) { myP1 = p1; }
  virtual void setArg2(P2 p2) { myP2 = p2; }

protected:
  Function myFunc = nullptr;
  std::decay_t<P1> myP1{};
  std::decay_t<P2> myP2{};
};

template <class R>
class KxGlobalRetFunctor : public KxRetFunctor<R>
{
public:
  typedef R (*Function)();
  KxGlobalRetFunctor() {}
  explicit KxGlobalRetFunctor(Function func) : myFunc(func) {}

  R invokeWithResult() override
  {
    if (myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return R();
    }
    return (*myFunc)();
  }

protected:
  Function myFunc = nullptr;
};

template <class R, class P1, class P2, class P3>
class KxGlobalRetFunctor3 : public KxRetFunctor3<R, P1, P2, P3>
{
public:
  typedef R (*Function)(P1, P2, P3);
  KxGlobalRetFunctor3() {}
  explicit KxGlobalRetFunctor3(Function func) : myFunc(func) {}
  KxGlobalRetFunctor3(Function func, P1 p1) : myFunc(func), myP1(p1) {}
  KxGlobalRetFunctor3(Function func, P1 p1, P2 p2) : myFunc(func), myP1(p1), myP2(p2) {}
  KxGlobalRetFunctor3(Function func, P1 p1, P2 p2, P3 p3)
      : myFunc(func), myP1(p1), myP2(p2), myP3(p3)
  {
  }

  R invokeWithResult() override { return invokeWithResult(myP1, myP2, myP3); }
  R invokeWithResult(P1 p1) override { return invokeWithResult(p1, myP2, myP3); }
  R invokeWithResult(P1 p1, P2 p2) override { return invokeWithResult(p1, p2, myP3); }
  R invokeWithResult(P1 p1, P2 p2, P3 p3) override
  {
    if (myFunc == nullptr)
    {
      kxFunctorAssertNoTarget(this->myName.c_str());
      return R();
    }
    return (*myFunc)(p1, p2, p3);
  }
  virtual void setArg1(P1 p1) { myP1 = p1; }
  virtual void setArg2(P2 p2) { myP2 = p2; }
  virtual void setArg3(P3 p3) { myP3 = p3; }

protected:
  Function myFunc = nullptr;
  std::decay_t<P1> myP1{};
  std::decay_t<P2> myP2{};
  std::decay_t<P3> myP3{};
};

#endif // KXFUNCTOR_H
