// A crowd of shapes of every size on several layers, moved about, against answers worked out
// by looking at every shape: the nearest ray hit, the shapes under a point, and the contacts
// that start. Tall, wide, far-away and band-crossing shapes are all in it.
#include <algorithm>
#include <cmath>
#include <random>

#include "physics_fixture.h"

namespace platform::testing {
namespace {

// What the test knows of each shape, to work the answers out itself.
struct Known {
    ShapeId id;
    bool circle;
    Vec2 at, size;  // size: box sides, or (diameter, diameter)
    int layer;
    bool enabled = true;
};

constexpr float kSkin = 0.01f;  // the polygon skin of a box when it touches

// Entry distance of a ray into a shape (0 when the origin is inside), or a negative number.
float ray_entry(const Known& k, Vec2 origin, Vec2 unit, float reach) {
    if (k.circle) {
        const float r = k.size.x / 2;
        const Vec2 s = origin - k.at;
        const float b = s.x * unit.x + s.y * unit.y, c = s.x * s.x + s.y * s.y - r * r;
        if (c <= 0) return 0;
        const float disc = b * b - c;
        if (disc < 0) return -1;
        const float t = -b - std::sqrt(disc);
        return t >= 0 && t <= reach ? t : -1;
    }
    float lo = 0, hi = reach;
    const float o[2] = {origin.x, origin.y}, d[2] = {unit.x, unit.y};
    const float c[2] = {k.at.x, k.at.y}, h[2] = {k.size.x / 2, k.size.y / 2};
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0) {
            if (std::abs(o[axis] - c[axis]) > h[axis]) return -1;
            continue;
        }
        float t1 = (c[axis] - h[axis] - o[axis]) / d[axis],
              t2 = (c[axis] + h[axis] - o[axis]) / d[axis];
        if (t1 > t2) std::swap(t1, t2);
        lo = std::max(lo, t1);
        hi = std::min(hi, t2);
        if (lo > hi) return -1;
    }
    return lo;
}

bool holds(const Known& k, Vec2 p) {
    if (k.circle) return (p - k.at).length() <= k.size.x / 2;
    return std::abs(p.x - k.at.x) <= k.size.x / 2 && std::abs(p.y - k.at.y) <= k.size.y / 2;
}

bool touch(const Known& a, const Known& b) {
    const float ra = a.circle ? a.size.x / 2 : kSkin, rb = b.circle ? b.size.x / 2 : kSkin;
    const Vec2 ha = a.circle ? Vec2{} : a.size * 0.5f, hb = b.circle ? Vec2{} : b.size * 0.5f;
    const float dx = std::max(0.0f, std::abs(a.at.x - b.at.x) - ha.x - hb.x);
    const float dy = std::max(0.0f, std::abs(a.at.y - b.at.y) - ha.y - hb.y);
    return std::sqrt(dx * dx + dy * dy) < ra + rb;
}

class Crowd : public PhysicsFixture {
  protected:
    void SetUp() override {
        std::uniform_real_distribution<float> x(-40, 40), y(-12, 12), side(0.2f, 2.5f);
        for (uint64_t user = 1; user <= 400; ++user) {
            Known k;
            k.layer = static_cast<int>(user % 3);
            k.circle = user % 5 == 0;
            k.at = {x(random), user % 97 == 0 ? 5000.0f : y(random)};  // a few far away
            k.size = k.circle ? Vec2{side(random), 0} : Vec2{side(random), side(random)};
            if (k.circle) k.size.y = k.size.x;
            if (user % 41 == 0) k.size.y = 30;  // taller than the bands go
            if (user % 43 == 0) k.size.x = 20;  // wider than a band keeps in order
            k.id = k.circle ? circle(user, k.at, k.size.x / 2, k.layer)
                            : box(user, k.at, k.size, k.layer);
            known.push_back(k);
        }
        world.set_layers_collide(0, 0, false);
        world.set_layers_collide(1, 2, false);
    }

    // Half the crowd walks, some across band edges, some jump; a few are switched off or on.
    void shuffle() {
        std::uniform_real_distribution<float> step(-0.6f, 0.6f), jump(-12, 12);
        for (size_t i = 0; i < known.size(); ++i) {
            Known& k = known[i];
            if (i % 2 == 0) k.at = k.at + Vec2{step(random), step(random)};
            if (i % 31 == 0) k.at = {jump(random) * 3, jump(random)};
            move(k.id, k.at);
            if (i % 13 == 0) {
                k.enabled = !k.enabled;
                world.set_shape_enabled(k.id, k.enabled);
            }
        }
    }

    // The nearest entry by a look at every shape; ties and shapes holding the origin go to the
    // newest. Null when the ray meets nothing.
    const Known* nearest(Vec2 origin, Vec2 unit, float reach, uint32_t mask, float& best) const {
        const Known* want = nullptr;
        best = 0;
        for (const Known& k : known) {
            if (!k.enabled || !((mask >> k.layer) & 1u)) continue;
            const float t = ray_entry(k, origin, unit, reach);
            if (t < 0) continue;
            if (!want || t < best - 1e-4f ||
                (std::abs(t - best) <= 1e-4f && k.id.index != want->id.index &&
                 world.shape_user(k.id) > world.shape_user(want->id))) {
                want = &k;
                best = t;
            }
        }
        return want;
    }

    std::mt19937 random{2024};
    std::vector<Known> known;
};

TEST_F(Crowd, RaysAndPointsAgreeWithALookAtEveryShape) {
    std::uniform_real_distribution<float> x(-45, 45), y(-13, 13), turn(-3.2f, 3.2f);
    int hits = 0;
    for (int round = 0; round < 6; ++round) {
        shuffle();
        step();
        for (int q = 0; q < 300; ++q) {
            const Vec2 origin{x(random), q % 7 == 0 ? std::floor(y(random)) : y(random)};
            const float angle = q % 3 == 0 ? turn(random) : (q % 2 ? 0.0f : 3.14159265f);
            const Vec2 unit{std::cos(angle), q % 3 == 0 ? std::sin(angle) : 0.0f};
            const float reach = q % 4 == 0 ? 1e4f : 6.0f;
            const uint32_t mask = 1u + static_cast<uint32_t>(q % 7);
            float best = 0;
            const Known* want = nearest(origin, unit, reach, mask, best);
            auto hit = world.raycast(origin, unit, reach, mask);
            ASSERT_EQ(hit.has_value(), want != nullptr) << "round " << round << " query " << q;
            if (!want) continue;
            ++hits;
            EXPECT_NEAR(hit->distance, best, 1e-3f) << "round " << round << " query " << q;

            std::vector<uint64_t> under, expected;
            for (ShapeId s : world.shapes_at_point(origin, mask))
                under.push_back(world.shape_user(s));
            for (const Known& k : known)
                if (k.enabled && ((mask >> k.layer) & 1u) && holds(k, origin))
                    expected.push_back(world.shape_user(k.id));
            std::sort(under.begin(), under.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(under, expected) << "round " << round << " query " << q;
        }
    }
    EXPECT_GT(hits, 500) << "the rays should mostly meet something";
}

// Lanes' look-outs: many rays along the same few lines, answered from one list per line until a
// shape moves, changes or comes and goes; each must still be the nearest shape of its own.
TEST_F(Crowd, RaysAlongAFewLinesAgreeWithALookAtEveryShape) {
    std::uniform_real_distribution<float> x(-45, 45);
    const float lines[] = {-8.5f, -3, 0.5f, 4.25f, 9};
    int hits = 0;
    for (int round = 0; round < 4; ++round) {
        shuffle();
        step();
        for (int q = 0; q < 400; ++q) {
            if (q == 200) {  // a shape that comes and one that changes between rays
                const Vec2 at{x(random), lines[q % 5]};
                known.push_back({box(1000 + round, at, {1.5f, 1}, 1), false, at, {1.5f, 1}, 1});
                Known& k = known[static_cast<size_t>(round) * 7];
                k.size = {k.circle ? 3.0f : 2.5f, k.circle ? 3.0f : 1.5f};
                world.set_shape_geometry(
                    k.id, k.circle ? ShapeDef{.kind = ShapeKind::Circle, .radius = 1.5f}
                                   : ShapeDef{.size = k.size});
            }
            const Vec2 origin{x(random), lines[q % 5]};
            const Vec2 unit{q % 2 ? 1.0f : -1.0f, 0};
            const float reach = q % 3 == 0 ? 6.0f : 1e4f;
            const uint32_t mask = 1u + static_cast<uint32_t>(q % 3) * 3;
            float best = 0;
            const Known* want = nearest(origin, unit, reach, mask, best);
            auto hit = world.raycast(origin, unit, reach, mask);
            ASSERT_EQ(hit.has_value(), want != nullptr) << "round " << round << " ray " << q;
            if (!want) continue;
            ++hits;
            EXPECT_NEAR(hit->distance, best, 1e-3f) << "round " << round << " ray " << q;
        }
    }
    EXPECT_GT(hits, 800);
}

TEST_F(Crowd, ContactsStartExactlyWhenPairsStartToTouch) {
    auto meets = [&](const Known& a, const Known& b) {
        return a.enabled && b.enabled && world.layers_collide(a.layer, b.layer);
    };
    std::vector<std::vector<bool>> before(known.size(), std::vector<bool>(known.size()));
    step();
    for (size_t i = 0; i < known.size(); ++i)
        for (size_t j = i + 1; j < known.size(); ++j)
            before[i][j] = meets(known[i], known[j]) && touch(known[i], known[j]);
    size_t started = 0;
    for (int round = 0; round < 8; ++round) {
        shuffle();
        std::vector<UserPair> got = step(0);
        std::vector<UserPair> want;
        for (size_t i = 0; i < known.size(); ++i)
            for (size_t j = i + 1; j < known.size(); ++j) {
                const bool now = meets(known[i], known[j]) && touch(known[i], known[j]);
                if (now && !before[i][j]) want.emplace_back(i + 1, j + 1);
                before[i][j] = now;
            }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "round " << round;
        started += want.size();
    }
    EXPECT_GT(started, 50u) << "the crowd should keep meeting";
}

}  // namespace
}  // namespace platform::testing
