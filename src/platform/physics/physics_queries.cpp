// Rays and point queries of PhysicsWorld. Box2D reports sensors and disabled layers alike and
// in no useful order, so the filtering and the choice of the nearest or newest happen here.
#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.h"

namespace platform {

namespace {

// An unbounded ray still needs an end for the broad phase; the field is far smaller.
constexpr float kUnboundedRay = 1.0e6f;

}  // namespace

// Collects the enabled shapes under a point, or only the newest of them.
class PhysicsWorld::Impl::PointQuery : public b2QueryCallback {
  public:
    PointQuery(const PhysicsWorld::Impl& world, b2Vec2 point, uint32_t mask,
               std::vector<ShapeId>* all)
        : world_(world), point_(point), mask_(mask), all_(all) {}

    bool ReportFixture(b2Fixture* fixture) override {
        const auto& slot = world_.slot_of(*fixture);
        if (!world_.layer_in(mask_, slot.def.layer) || !fixture->TestPoint(point_)) return true;
        uint32_t index = static_cast<uint32_t>(fixture->GetUserData().pointer);
        if (all_) all_->push_back(world_.shape_id(index));
        if (slot.serial > newest_serial_) {
            newest_serial_ = slot.serial;
            newest_ = world_.shape_id(index);
        }
        return true;
    }

    void run(const b2World& world) {
        b2AABB box;
        box.lowerBound = point_;
        box.upperBound = point_;
        world.QueryAABB(this, box);
    }
    std::optional<ShapeId> newest() const {
        return newest_serial_ ? std::optional<ShapeId>(newest_) : std::nullopt;
    }

  private:
    const PhysicsWorld::Impl& world_;
    b2Vec2 point_;
    uint32_t mask_;
    std::vector<ShapeId>* all_;
    uint64_t newest_serial_ = 0;
    ShapeId newest_{};
};

// Keeps the closest hit; Box2D reports hits in tree order, not by distance.
class PhysicsWorld::Impl::NearestRay : public b2RayCastCallback {
  public:
    NearestRay(const PhysicsWorld::Impl& world, uint32_t mask) : world_(world), mask_(mask) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        const auto& slot = world_.slot_of(*fixture);
        if (!world_.layer_in(mask_, slot.def.layer)) return -1;  // ignore, go on
        bool closer = fraction < fraction_ || (fraction == fraction_ && slot.serial > serial_);
        if (closer) {
            fraction_ = fraction;
            serial_ = slot.serial;
            shape_ = world_.shape_id(static_cast<uint32_t>(fixture->GetUserData().pointer));
        }
        // Clip to the best so far; a zero would end the walk before ties are seen.
        return std::max(fraction_, 1e-9f);
    }

    bool hit() const { return serial_ != 0; }
    float fraction() const { return fraction_; }
    ShapeId shape() const { return shape_; }

  private:
    const PhysicsWorld::Impl& world_;
    uint32_t mask_;
    float fraction_ = 2;
    uint64_t serial_ = 0;
    ShapeId shape_{};
};

std::optional<RayHit> PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float max_distance,
                                            uint32_t layer_mask) const {
    float length = direction.length();
    bool point_query = !(max_distance > 0) || !(length > 0) || !std::isfinite(length);
    // Box2D rays miss shapes that contain their origin; those are the nearest of all.
    if (auto inside = shape_at_point(origin, layer_mask)) return RayHit{*inside, origin, 0};
    if (point_query) return std::nullopt;

    Vec2 unit = direction * (1 / length);
    float reach = std::min(max_distance, kUnboundedRay);
    Impl::NearestRay nearest(*impl_, layer_mask);
    b2Vec2 from{origin.x, origin.y};
    b2Vec2 to{origin.x + unit.x * reach, origin.y + unit.y * reach};
    impl_->world->RayCast(&nearest, from, to);
    if (!nearest.hit()) return std::nullopt;
    float distance = nearest.fraction() * reach;
    return RayHit{nearest.shape(), origin + unit * distance, distance};
}

std::optional<ShapeId> PhysicsWorld::shape_at_point(Vec2 point, uint32_t layer_mask) const {
    Impl::PointQuery query(*impl_, {point.x, point.y}, layer_mask, nullptr);
    query.run(*impl_->world);
    return query.newest();
}

std::vector<ShapeId> PhysicsWorld::shapes_at_point(Vec2 point, uint32_t layer_mask) const {
    std::vector<ShapeId> found;
    Impl::PointQuery query(*impl_, {point.x, point.y}, layer_mask, &found);
    query.run(*impl_->world);
    std::sort(found.begin(), found.end(), [&](ShapeId a, ShapeId b) {
        return impl_->shapes[a.index].serial > impl_->shapes[b.index].serial;
    });
    return found;
}

}  // namespace platform
