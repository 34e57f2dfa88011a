// The registry's own cost, on the recording host: Show of a visible form,
// Hide and Show of a loaded form, and the dispatch of a click. Each reports
// the heap allocations per operation, counted by the global operator new
// below; the argument is how many forms are loaded, to show the cost does not
// grow with it.

#include "forms/forms.hpp"
#include "runtime/recording_host.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

namespace {

std::size_t g_allocations = 0;

} // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace tarn;

struct NoPasswords final : PasswordVerifier {
    PasswordCheck check(std::string_view) override { return {}; }
};

// A registry with `loaded` forms shown, the console among them, and every
// call recorded so far forgotten.
struct Fixture {
    RecordingHost host;
    NoPasswords passwords;
    FormRegistry registry{host, passwords, forms::registry_config()};

    explicit Fixture(std::int64_t loaded)
    {
        registry.show(FormId::AlertSystem);
        registry.show(FormId::frmAlert);
        for (std::size_t i = 0; registry.loaded_count() < loaded && i < kFormCount; ++i)
            registry.show(static_cast<FormId>(i));
        host.clear_calls();
    }
};

// The recording host keeps every call; forgetting them now and then keeps
// its list's storage, so it stops allocating once warm.
void forget_calls(Fixture& f, std::size_t n)
{
    if ((n & 1023) == 0)
        f.host.clear_calls();
}

// Times `op`, and counts its allocations in a separate untimed pass so the
// framework's own bookkeeping is not counted.
template <typename Op>
void measure(benchmark::State& state, Op op)
{
    Fixture f(state.range(0));
    constexpr std::size_t kCounted = 100000;
    for (std::size_t n = 0; n < 4096; ++n) { // warm the recording list
        op(f);
        forget_calls(f, n);
    }
    const std::size_t before = g_allocations;
    for (std::size_t n = 0; n < kCounted; ++n) {
        op(f);
        forget_calls(f, n);
    }
    const double allocations = static_cast<double>(g_allocations - before) / kCounted;
    std::size_t n = 0;
    for (auto _ : state) {
        op(f);
        forget_calls(f, ++n);
    }
    state.counters["allocs/op"] = allocations;
}

void show_visible(benchmark::State& state)
{
    measure(state, [](Fixture& f) { f.registry.show(FormId::frmAlert); });
}

void hide_then_show(benchmark::State& state)
{
    measure(state, [](Fixture& f) {
        f.registry.hide(FormId::frmAlert);
        f.registry.show(FormId::frmAlert);
    });
}

void hide_hidden(benchmark::State& state)
{
    measure(state, [](Fixture& f) { f.registry.hide(FormId::frmAlert); });
}

// A click on the console's "Alert Window" link while the alert window is open.
void dispatch_click(benchmark::State& state)
{
    const ControlIndex link = find_control(forms::description(FormId::AlertSystem), "Alert");
    measure(state, [link](Fixture& f) { f.registry.clicked(FormId::AlertSystem, link); });
}

// A click on the console's heading, which has no reaction.
void dispatch_no_reaction(benchmark::State& state)
{
    const ControlIndex heading = find_control(forms::description(FormId::AlertSystem), "heading");
    measure(state, [heading](Fixture& f) { f.registry.clicked(FormId::AlertSystem, heading); });
}

} // namespace

BENCHMARK(show_visible)->Arg(2)->Arg(23);
BENCHMARK(hide_then_show)->Arg(2)->Arg(23);
BENCHMARK(hide_hidden)->Arg(2)->Arg(23);
BENCHMARK(dispatch_click)->Arg(2)->Arg(23);
BENCHMARK(dispatch_no_reaction)->Arg(2)->Arg(23);

BENCHMARK_MAIN();
