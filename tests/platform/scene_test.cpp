// Object model and behaviour steps, run through a real engine at 60 Hz.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "test_support.h"

using namespace platform;
using platform::testing::engine_with_scene;

namespace {

// Records every step it sees, with the value of `field` at that moment.
struct Recorder : BehaviourOf<Recorder> {
    // Not owned. With null nothing is recorded. The tests declare the vector before the engine, so
    // it outlives any step that runs while the engine is torn down.
    std::vector<std::string>* log = nullptr;
    // Read at the moment of each step, so a log entry shows whether a write came before or after
    // it. Tests also use it to tell recorders apart.
    int field = 0;
    // Writes object, step and value in one string, such as "unit:awake:0".
    void note(const std::string& step) {
        if (log) log->push_back(object().name() + ":" + step + ":" + std::to_string(field));
    }
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
};

// Holds one member for each way a clone treats data: plain values are copied, refs to something
// inside the template move to the matching part of the clone, and refs to outside objects stay.
// The clone test puts both kinds of ref in the list.
struct Payload : ComponentOf<Payload> {
    int value = 0;
    std::string label;
    ObjectRef part;                 // a child of the same template
    std::vector<ObjectRef> others;  // outside the template: kept as they are
    Ref<Payload> self;              // a component of the template itself
};

}  // namespace

// Outside a scene build, instantiate runs awake and enable before it returns, so they see the
// template's 0. Start waits for the next step and therefore sees the 7 written in between.
TEST(SceneSteps, CloneRunsCreationBeforeCreatorWritesAndStartsNextFrame) {
    std::vector<std::string> log;
    GameObject* tmpl = nullptr;
    auto engine = engine_with_scene([&](Scene& s) {
        tmpl = &s.create_template("unit");
        tmpl->add_component<Recorder>().log = &log;
    });
    Scene& s = *engine->scene();
    // Gives the template a frame in which it could tick. The log compared below has no entry from
    // it, so templates take no steps themselves.
    engine->step();
    GameObject& unit = s.instantiate(*tmpl, {1, 2, 0});
    unit.get_component<Recorder>()->field = 7;  // the creator writes after the clone returns
    unit.get_component<Recorder>()->note("written");
    EXPECT_EQ(log, (std::vector<std::string>{"unit:awake:0", "unit:enable:0", "unit:written:7"}));
    engine->step();
    // Start and update both come in this one step, with start first.
    EXPECT_EQ(log.back(), "unit:update:7");
    EXPECT_EQ(log[log.size() - 2], "unit:start:7");
    EXPECT_EQ(unit.position(), (Vec3{1, 2, 0}));
}

TEST(SceneSteps, ObjectCreatedDuringFrameTickStartsOnTheNextFrame) {
    std::vector<std::string> log;
    // Creates an object from inside the frame tick, while behaviours are being updated.
    struct Spawner : BehaviourOf<Spawner> {
        GameObject* tmpl = nullptr;
        bool done = false;
        void update() override {
            // Without this guard a second child would be made on the next step and its entries
            // would spoil the second comparison.
            if (done) return;
            done = true;
            scene().instantiate(*tmpl, {});
        }
    };
    GameObject* tmpl = nullptr;
    auto engine = engine_with_scene([&](Scene& s) {
        tmpl = &s.create_template("child");
        tmpl->add_component<Recorder>().log = &log;
        s.create("spawner").add_component<Spawner>().tmpl = tmpl;
    });
    engine->step();  // spawner starts and spawns during its frame tick
    EXPECT_EQ(log, (std::vector<std::string>{"child:awake:0", "child:enable:0"}));
    // The child starts and gets its first update here, one frame after it was made.
    engine->step();
    EXPECT_EQ(log, (std::vector<std::string>{"child:awake:0", "child:enable:0", "child:start:0",
                                             "child:update:0"}));
}

// During a scene build creation steps are held back, unlike with instantiate later on. Awake
// therefore sees the 3 written after add_component, not 0.
TEST(SceneSteps, SceneBuildHoldsCreationUntilEveryObjectExists) {
    std::vector<std::string> log;
    auto engine = engine_with_scene([&](Scene& s) {
        auto& r = s.create("a").add_component<Recorder>();
        r.log = &log;
        r.field = 3;  // set by the scene data before any step runs
        EXPECT_TRUE(log.empty());
    });
    // No step has been run yet: the held steps ran as the build finished.
    EXPECT_EQ(log, (std::vector<std::string>{"a:awake:3", "a:enable:3"}));
}

TEST(SceneSteps, HiddenObjectsSkipTicksAndAwakeOnFirstShow) {
    std::vector<std::string> log;
    GameObject* hidden = nullptr;
    auto engine = engine_with_scene([&](Scene& s) {
        hidden = &s.create("h");
        // Hidden before the recorder is added, so the behaviour has never been on a shown object
        // when the frames run.
        hidden->set_active(false);
        hidden->add_component<Recorder>().log = &log;
    });
    engine->run_frames(3);
    EXPECT_TRUE(log.empty());
    // Showing the object and running one step brings the whole sequence, with awake delayed until
    // now and not skipped.
    hidden->set_active(true);
    engine->step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"h:awake:0", "h:enable:0", "h:start:0", "h:update:0"}));
    hidden->set_active(false);
    // Disable is already logged here, because set_active calls it directly and does not wait for a
    // step.
    EXPECT_EQ(log.back(), "h:disable:0");
}

// Lookups go by whether an object is shown in the hierarchy, not by its own flag. The tag count
// falls from 2 to 1 when the parent is hidden, as only "other" is left.
TEST(SceneLookup, FindByNameAndTagSeeOnlyShownObjects) {
    auto engine = engine_with_scene([&](Scene& s) {
        auto& parent = s.create("parent");
        auto& child = s.create("target", &parent);
        child.set_tag("enemy");
        auto& other = s.create("other");
        other.set_tag("enemy");
    });
    Scene& s = *engine->scene();
    ASSERT_NE(s.find("target"), nullptr);
    EXPECT_EQ(s.find_all_with_tag("enemy").size(), 2u);
    s.find("parent")->set_active(false);  // hiding a parent hides the child
    EXPECT_EQ(s.find("target"), nullptr);
    EXPECT_EQ(s.find_all_with_tag("enemy").size(), 1u);
    // Index 1 is "target", the second object made. Its own flag stays true while its parent hides
    // it, so showing the parent again needs no record of the child's state.
    EXPECT_TRUE(s.objects()[1]->active_self());
    EXPECT_FALSE(s.objects()[1]->active_in_hierarchy());
}

TEST(SceneLookup, FindObjectOfTypeAndShownDescendants) {
    auto engine = engine_with_scene([&](Scene& s) {
        auto& root = s.create("root");
        s.create("a", &root);
        auto& b = s.create("b", &root);
        // Hidden itself, so it is missing from the descendants below. The list starts with the
        // root and then follows the order of making.
        s.create("b1", &b).set_active(false);
        s.create("manager").add_component<Recorder>();
    });
    Scene& s = *engine->scene();
    ASSERT_NE(s.find_object_of_type<Recorder>(), nullptr);
    EXPECT_EQ(s.find_object_of_type<Recorder>()->object().name(), "manager");
    std::vector<std::string> names;
    for (GameObject* o : s.find("root")->shown_descendants()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"root", "a", "b"}));
}

// The field values name the recorders: 1 is the template, 2 the hidden object, 3 the child and 4
// the last. A search may only meet 3 and 4, in that order.
TEST(SceneLookup, FindBehaviourOfTypeSeesShownObjectsOnlyInOrderOfMaking) {
    auto engine = engine_with_scene([&](Scene& s) {
        s.create_template("template").add_component<Recorder>().field = 1;
        s.create("hidden").add_component<Recorder>().field = 2;
        s.find("hidden")->set_active(false);
        auto& parent = s.create("parent");
        s.create("child", &parent).add_component<Recorder>().field = 3;
        // Has a component that is not a Recorder, so the search has to pass over it.
        s.create("plain").add_component<Payload>();
        s.create("last").add_component<Recorder>().field = 4;
    });
    Scene& s = *engine->scene();
    ASSERT_NE(s.find_behaviour_of_type<Recorder>(), nullptr);
    EXPECT_EQ(s.find_behaviour_of_type<Recorder>()->object().name(), "child");
    EXPECT_EQ(s.find_behaviour_of_type<Recorder>(), s.find_object_of_type<Recorder>());
    std::vector<int> seen;
    // The predicate notes each recorder it is offered and accepts only the last, which makes the
    // search walk through every candidate.
    const Recorder* stop = s.find_behaviour_of_type<Recorder>([&](const Recorder& r) {
        seen.push_back(r.field);
        return r.field == 4;
    });
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->object().name(), "last");
    EXPECT_EQ(seen, (std::vector<int>{3, 4})) << "neither the template nor the hidden one";
    // The child's own flag is unchanged, yet hiding its parent takes the recorder with 3 out of
    // the search.
    s.find("parent")->set_active(false);
    EXPECT_EQ(s.find_behaviour_of_type<Recorder>([](const Recorder& r) { return r.field == 3; }),
              nullptr);
}

TEST(SceneObjects, ReparentingKeepsWorldPosition) {
    auto engine = engine_with_scene([&](Scene& s) {
        auto& tile = s.create("tile");
        tile.set_local_position({5, -2, 0});
        tile.set_local_scale({2, 2, 1});
        s.create("unit").set_local_position({6, 0, 0});
    });
    Scene& s = *engine->scene();
    GameObject& unit = *s.find("unit");
    // The local position is worked out again from the tile's position and scale: x becomes (6 - 5)
    // / 2 = 0.5 and y becomes (0 + 2) / 2 = 1, which leads back to the world position (6, 0, 0).
    unit.set_parent(s.find("tile"));
    EXPECT_EQ(unit.position(), (Vec3{6, 0, 0}));
    EXPECT_FLOAT_EQ(unit.local_position().x, 0.5f);
    EXPECT_EQ(s.find("tile")->child_count(), 1u);
}

TEST(SceneObjects, DeepCloneKeepsComponentValuesAndRemapsInnerRefs) {
    GameObject* tmpl = nullptr;
    auto engine = engine_with_scene([&](Scene& s) {
        tmpl = &s.create_template("enemy");
        tmpl->set_tag("enemy");
        tmpl->set_local_scale({2, 3, 1});
        // A child of the template, so it is part of what gets cloned. It is hidden and scaled by
        // its parent, and both facts are checked on the clone.
        auto& splash = s.create_template("splash", tmpl);
        splash.set_active(false);
        splash.set_local_position({0, 1, 0});
        auto& p = tmpl->add_component<Payload>();
        p.value = 42;
        p.label = "raider";
        p.part = ObjectRef(&splash);
        // Mixes an outside object with an inside one, so the list must be handled entry by entry.
        p.others = {ObjectRef(&s.create("castle")), ObjectRef(&splash)};
        p.self = &p;
    });
    Scene& s = *engine->scene();
    EXPECT_EQ(s.find("enemy"), nullptr) << "templates are never found";
    GameObject& a = s.instantiate(*tmpl, {4, 0, 0});
    // The second clone shows that each one gets refs to its own child and not to that of the
    // first.
    GameObject& b = s.instantiate(*tmpl, {8, 0, 0});
    auto* pa = a.get_component<Payload>();
    ASSERT_NE(pa, nullptr);
    EXPECT_EQ(pa->value, 42);
    EXPECT_EQ(pa->label, "raider");
    EXPECT_EQ(a.tag(), "enemy");
    EXPECT_EQ(a.local_scale(), (Vec3{2, 3, 1}));
    ASSERT_EQ(a.child_count(), 1u);
    EXPECT_EQ(pa->part.get(), a.child(0)) << "a ref into the template points into the clone";
    EXPECT_EQ(b.get_component<Payload>()->part.get(), b.child(0));
    EXPECT_EQ(pa->others[0].get(), s.find("castle"));
    EXPECT_EQ(pa->others[1].get(), a.child(0)) << "lists of refs are re-pointed too";
    EXPECT_EQ(pa->self.get(), pa);
    EXPECT_EQ(tmpl->get_component<Payload>()->part.get(), tmpl->child(0))
        << "the template is untouched";
    EXPECT_FALSE(a.child(0)->active_self());
    // The child's offset (0, 1, 0) is scaled by (2, 3, 1) and added to (4, 0, 0), giving (4, 3,
    // 0).
    EXPECT_EQ(a.child(0)->position(), (Vec3{4, 3, 0}));
}

TEST(SceneRemoval, RemovalAtFrameEndAndAfterGameTimeDelay) {
    auto engine = engine_with_scene([&](Scene& s) {
        s.create("now");
        s.create("later");
    });
    Scene& s = *engine->scene();
    // Refs are kept here because they can still be asked after the removal, when a plain pointer
    // would dangle.
    ObjectRef now = s.find("now");
    ObjectRef later = s.find("later");
    s.destroy(*now);
    EXPECT_TRUE(now.exists()) << "removal waits for the end of the frame";
    engine->step();
    EXPECT_FALSE(now.exists());
    s.destroy(*later, 0.5f);
    // At 60 Hz the delay of 0.5 seconds is 30 frames, so after 29 the object must still be there.
    engine->run_frames(29);
    EXPECT_TRUE(later.exists());
    // With game time stopped, 100 more frames bring the removal no closer.
    engine->clock().set_time_scale(0);
    engine->run_frames(100);
    EXPECT_TRUE(later.exists()) << "the delay is game time";
    engine->clock().set_time_scale(1);
    // Reaches 31 frames of game time, one past the mark, so the result does not hang on how thirty
    // sixtieths of a second round.
    engine->run_frames(2);
    EXPECT_FALSE(later.exists());
}

TEST(SceneRemoval, HandlesGoStaleAndRemovalFreesTheParent) {
    std::vector<std::string> log;
    auto engine = engine_with_scene([&](Scene& s) {
        auto& tile = s.create("tile");
        auto& unit = s.create("unit", &tile);
        unit.add_component<Recorder>().log = &log;
    });
    Scene& s = *engine->scene();
    Ref<Recorder> rec = s.find("unit")->get_component<Recorder>();
    ASSERT_TRUE(rec.exists());
    s.destroy(*s.find("unit"));
    engine->step();
    EXPECT_FALSE(rec.exists());
    EXPECT_EQ(rec.get(), nullptr);
    EXPECT_EQ(s.find("tile")->child_count(), 0u);
    // Destroy is the last step the behaviour gets, and its object's name can still be read during
    // it.
    EXPECT_EQ(log.back(), "unit:destroy:0");
    // A new object in the same slot does not revive the old handle.
    s.create("fresh");
    EXPECT_FALSE(rec.exists());
}

// Objects go in any order, the oldest and the newest, several in one frame, one with a
// behaviour added after the others were made; the rest keep their turn and their place in the
// scene's list, and what is made in the same frame joins at the end.
TEST(SceneRemoval, OldAndNewObjectsGoInAnyOrderAndTheRestKeepTheirTurns) {
    std::vector<std::string> log;
    auto engine = engine_with_scene([&](Scene& s) {
        for (const char* name : {"a", "b", "c", "d", "e", "f"})
            s.create(name).add_component<Recorder>().log = &log;
    });
    Scene& s = *engine->scene();
    // A second recorder on the oldest object, added after those of the other five. Its field of 1
    // tells it from the first.
    Recorder& late = s.find("a")->add_component<Recorder>();
    late.log = &log;
    late.field = 1;
    engine->run_frames(2);
    // Runs one step and returns only the update entries, so start or destroy entries of the same
    // frame do not disturb the comparison.
    auto frame = [&] {
        log.clear();
        engine->step();
        std::vector<std::string> updates;
        for (const std::string& entry : log)
            if (entry.find(":update:") != std::string::npos) updates.push_back(entry);
        return updates;
    };
    // Joins the one-letter names in list order, so "bdf" shows both who is left and in what order.
    auto names = [&] {
        std::string out;
        for (const GameObject* o : s.objects()) out += o->name();
        return out;
    };
    using Updates = std::vector<std::string>;
    // The late recorder ticks last, after f: turns follow the order in which behaviours were
    // added, not the place of their object.
    EXPECT_EQ(frame(), (Updates{"a:update:0", "b:update:0", "c:update:0", "d:update:0",
                                "e:update:0", "f:update:0", "a:update:1"}));
    const size_t behaviours = s.behaviour_count();

    s.destroy(*s.find("e"));
    engine->step();
    EXPECT_EQ(names(), "abcdf");
    s.destroy(*s.find("a"));
    s.destroy(*s.find("c"));
    engine->step();
    EXPECT_EQ(names(), "bdf");
    // Four are gone: one each from e and c, and two from a.
    EXPECT_EQ(s.behaviour_count(), behaviours - 4);
    EXPECT_EQ(frame(), (Updates{"b:update:0", "d:update:0", "f:update:0"}));

    s.destroy(*s.find("f"));
    // Made while f is still waiting for removal, so one step both removes an object and starts a
    // new one. The new one goes to the end of the list and does not take f's place.
    s.create("g").add_component<Recorder>().log = &log;
    engine->step();
    EXPECT_EQ(names(), "bdg");
    EXPECT_EQ(frame(), (Updates{"b:update:0", "d:update:0", "g:update:0"}));
    s.destroy(*s.find("b"));
    engine->step();
    EXPECT_EQ(names(), "dg");
    EXPECT_EQ(frame(), (Updates{"d:update:0", "g:update:0"}));
}

namespace {
// On its removal, gives another object (already on its way out) a new behaviour. Not a
// behaviour itself, so the pass removes no behaviour but the one it adds.
struct LastWish : ComponentOf<LastWish> {
    // Not owned and used without a null check, so it must be set before the owner is removed.
    GameObject* heir = nullptr;
    std::vector<std::string>* log = nullptr;
    void on_remove() override { heir->add_component<Recorder>().log = log; }
};
}  // namespace

// A behaviour added to an object that is already going, by another's removal step in the same
// pass, goes with its object and never ticks.
TEST(SceneRemoval, ABehaviourAddedToAnObjectOnItsWayOutGoesWithIt) {
    std::vector<std::string> log;
    auto engine = engine_with_scene([&](Scene& s) {
        s.create("going");
        s.create("wisher").add_component<LastWish>().log = &log;
        s.create("staying").add_component<Recorder>().log = &log;
    });
    Scene& s = *engine->scene();
    s.find("wisher")->get_component<LastWish>()->heir = s.find("going");
    engine->run_frames(2);
    // Only "staying" has a behaviour at this point, so the count is 1.
    const size_t behaviours = s.behaviour_count();
    // Both are marked before the step, so they leave in the same pass and the heir is already
    // going when the wish adds a recorder to it.
    s.destroy(*s.find("going"));
    s.destroy(*s.find("wisher"));
    engine->step();
    // The added recorder has gone with its object. Had it been left behind, the count would be 2.
    EXPECT_EQ(s.behaviour_count(), behaviours);
    // Drops whatever was logged during the removal, so that the last check sees only the two
    // frames after it.
    log.clear();
    engine->run_frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"staying:update:0", "staying:update:0"}));
}
