#include "rng.h"

#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace {

struct rng_type {
    int degree;
    int separation;
};

// Degree and separation of types 0..4.
constexpr rng_type types[5] = {{0, 0}, {7, 3}, {15, 1}, {31, 3}, {63, 1}};

constexpr std::uint32_t fill_multiplier = 1103515145u;  // spreads the seed over the table
constexpr std::uint32_t lcg_multiplier = 1103515245u;   // the type-0 draw
constexpr std::uint32_t lcg_increment = 12345u;

// The static array: header word (type 3, rear 0) and 31 state words. Its
// content before the first rng_seed is never observable; it is filled as if
// seeded with 1 so that an unseeded draw still runs on a non-zero table.
constexpr int static_words = 32;

struct static_table {
    std::uint32_t words[static_words];
    constexpr static_table() : words{}
    {
        words[0] = 3;
        words[1] = 1;
        for (int i = 2; i < static_words; ++i)
            words[i] = words[i - 1] * fill_multiplier + lcg_increment;
    }
};
static_table table;

struct rng_module {
    int type = 3;
    int degree = 31;
    int separation = 3;
    std::uint32_t* state = table.words + 1;  // the state words; state[-1] is the header
    int front = 3;
    int rear = 0;
};
rng_module g;

// Header word of the array in use: 0 for type 0, else 5 x rear + type.
void save_header()
{
    g.state[-1] = g.type == 0 ? 0u : static_cast<std::uint32_t>(5 * g.rear + g.type);
}

void select_type(int type)
{
    g.type = type;
    g.degree = types[type].degree;
    g.separation = types[type].separation;
}

int type_for_size(unsigned size)
{
    if (size < 32) return 0;
    if (size < 64) return 1;
    if (size < 128) return 2;
    if (size < 256) return 3;
    return 4;
}

}  // namespace

void rng_seed(int seed)
{
    g.state[0] = static_cast<std::uint32_t>(seed);
    if (g.type == 0)
        return;
    for (int i = 1; i < g.degree; ++i)
        g.state[i] = g.state[i - 1] * fill_multiplier + lcg_increment;
    g.front = g.separation;
    g.rear = 0;
    for (int i = 0; i < 10 * g.degree; ++i)
        rng_next();
}

int rng_next()
{
    if (g.type == 0) {
        g.state[0] = (g.state[0] * lcg_multiplier + lcg_increment) & 0x7fffffffu;
        return static_cast<int>(g.state[0]);
    }
    g.state[g.front] += g.state[g.rear];
    const int result = static_cast<int>(g.state[g.front] >> 1);
    // Front and rear advance together; when front wraps, rear cannot wrap in
    // the same step (they stay separation words apart).
    if (++g.front >= g.degree) {
        g.front = 0;
        ++g.rear;
    } else if (++g.rear >= g.degree) {
        g.rear = 0;
    }
    return result;
}

std::uint32_t* rng_init_state(int seed, std::uint32_t* state, unsigned size)
{
    std::uint32_t* const previous = g.state - 1;
    save_header();
    if (size < 8) {
        errno = EINVAL;
        return nullptr;
    }
    select_type(type_for_size(size));
    g.state = state + 1;
    rng_seed(seed);
    save_header();
    return previous;
}

std::uint32_t* rng_set_state(std::uint32_t* state)
{
    std::uint32_t* const previous = g.state - 1;
    const auto header = static_cast<std::int32_t>(state[0]);
    const int type = header % 5;
    const int rear = header / 5;
    save_header();
    // A negative header gives a negative type; a rear position outside the
    // table would make the next draw run off the array, so it is refused too.
    if (type < 0 || type > 4 || (type != 0 && (rear < 0 || rear >= types[type].degree))) {
        errno = EINVAL;
        return nullptr;
    }
    select_type(type);
    g.state = state + 1;
    if (type != 0) {
        g.rear = rear;
        g.front = (rear + g.separation) % g.degree;
    }
    return previous;
}

int time_pid_seed(long long seconds, long long pid)
{
    const auto product = static_cast<std::uint32_t>(seconds) * static_cast<std::uint32_t>(pid);
    return static_cast<int>(product);
}

int default_seed() { return time_pid_seed(static_cast<long long>(std::time(nullptr)), getpid()); }
