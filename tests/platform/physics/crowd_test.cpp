// A crowd of shapes of every size on several layers, moved about, against answers worked out
// by looking at every shape: the nearest ray hit, the shapes under a point, and the contacts
// that start. Tall, wide, far-away and band-crossing shapes are all in it.
#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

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

// Archers of a lane stand still and ask the same ray every frame, into a pile of alike units
// that grows, thins and pushes forward: each answer must follow the pile, down to which unit of
// a tie (the newest) is hit.
TEST_F(Crowd, TheSameRaysAskedAgainFollowAPileOfAlikeUnits) {
    constexpr float kLine = 60.25f;  // above the rest of the crowd
    constexpr int kLayer = 1;
    std::vector<size_t> pile;  // indices into `known`, oldest first
    float front = 6;
    auto add_to_pile = [&](uint64_t user) {
        const Vec2 at{front, kLine};
        known.push_back({box(user, at, {1.6f, 2}, kLayer), false, at, {1.6f, 2}, kLayer});
        pile.push_back(known.size() - 1);
    };
    for (uint64_t user = 2000; user < 2020; ++user) add_to_pile(user);
    // Beside the pile: a narrower box on a body at the same place, which the pile hides from
    // the left and which hides the pile from the right; one masked out on the way.
    for (auto [user, size, layer] : {std::tuple{1990u, Vec2{1, 2}, kLayer}, {1991u, {3, 3}, 2}}) {
        const Vec2 at{layer == kLayer ? front : -20.0f, kLine};
        known.push_back({box(user, at, size, layer), false, at, size, layer});
    }
    for (uint64_t user = 2020; user < 2040; ++user) add_to_pile(user);
    // The newest of the pile's place floats just above the line: the line crosses its bounds
    // (the skin) but not the box, so a ray misses it and still meets the older ones.
    const Vec2 above{front, kLine + 1.005f};
    known.push_back({box(2040, above, {1.6f, 2}, kLayer), false, above, {1.6f, 2}, kLayer});
    const Vec2 origins[] = {{-30, kLine}, {-30, kLine}, {30, kLine}, {-2, kLine}, {30, kLine}};
    const uint32_t mask = 1u << kLayer;
    uint64_t next_user = 2041;
    int pile_hits = 0;
    for (int round = 0; round < 6; ++round) {
        for (int ask = 0; ask < 3; ++ask)
            for (size_t o = 0; o < std::size(origins); ++o) {
                const Vec2 unit{origins[o].x < 0 ? 1.0f : -1.0f, 0};
                float best = 0;
                const Known* want = nearest(origins[o], unit, 1e4f, mask, best);
                auto hit = world.raycast(origins[o], unit, 1e4f, mask);
                ASSERT_EQ(hit.has_value(), want != nullptr) << "round " << round << " ray " << o;
                if (!want) continue;
                EXPECT_NEAR(hit->distance, best, 1e-3f) << "round " << round << " ray " << o;
                EXPECT_EQ(hit->shape, want->id) << "round " << round << " ray " << o;
                if (std::find_if(pile.begin(), pile.end(),
                                 [&](size_t i) { return known[i].id == want->id; }) != pile.end())
                    ++pile_hits;
            }
        // Between frames: a newcomer joins the pile, its newest is switched off, the pile
        // steps forward, and one unit of it is made wider.
        switch (round % 4) {
            case 0:
                add_to_pile(next_user++);
                break;
            case 1: {
                Known& newest = known[pile.back()];
                newest.enabled = false;
                world.set_shape_enabled(newest.id, false);
                break;
            }
            case 2:
                front -= 0.25f;
                for (size_t i : pile) {
                    known[i].at.x = front;
                    move(known[i].id, known[i].at);
                }
                break;
            default: {
                Known& k = known[pile[pile.size() / 2]];
                k.size = {2.4f, 2};
                world.set_shape_geometry(k.id, ShapeDef{.size = k.size});
                break;
            }
        }
        step();
    }
    EXPECT_GT(pile_hits, 20) << "the rays should meet the pile";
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
