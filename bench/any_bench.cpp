// Unboxing a shared record from engine::Any: exactly, as a registered base, as a base the
// registry does not know, and as a class it is not (a miss).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/any.h"
#include "engine/reflect/reflect.h"

namespace {

class Base {
public:
    virtual ~Base() = default;
    int32_t value = 1;
    REFLECT(Base, value)
};
class Derived : public Base {
public:
    int32_t more = 2;
    REFLECT_DERIVED(Derived, Base, more)
};
class IUnregistered {
public:
    virtual ~IUnregistered() = default;
};
class Mixed : public Derived, public IUnregistered {
    REFLECT_DERIVED(Mixed, Derived)
};
class Other {
public:
    virtual ~Other() = default;
    REFLECT(Other)
};

template <class T>
void Unbox(benchmark::State& state) {
    const engine::Any boxed = std::shared_ptr<Mixed>(std::make_shared<Mixed>());
    for (auto _ : state) {
        std::shared_ptr<T> out;
        benchmark::DoNotOptimize(boxed.TryGet(out));
        benchmark::DoNotOptimize(out);
    }
}

void BM_AnyUnboxExact(benchmark::State& state) { Unbox<Mixed>(state); }
void BM_AnyUnboxRegisteredBase(benchmark::State& state) { Unbox<Base>(state); }
void BM_AnyUnboxUnregisteredBase(benchmark::State& state) { Unbox<IUnregistered>(state); }
void BM_AnyUnboxMiss(benchmark::State& state) { Unbox<Other>(state); }
BENCHMARK(BM_AnyUnboxExact);
BENCHMARK(BM_AnyUnboxRegisteredBase);
BENCHMARK(BM_AnyUnboxUnregisteredBase);
BENCHMARK(BM_AnyUnboxMiss);

}  // namespace

REFLECT_DEFINE(Base)
REFLECT_DEFINE(Derived)
REFLECT_DEFINE(Mixed)
REFLECT_DEFINE(Other)
BENCHMARK_MAIN();
