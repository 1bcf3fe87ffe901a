// Every list of clips and pictures a behaviour draws from is as long as the game indexes it,
// its entries load, and the entries drawn at random from one pool are different sounds.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "asset_checks.h"
#include "battle/game_manager.h"
#include "game_scenes.h"
#include "menu/menu_manager.h"
#include "platform/audio.h"
#include "platform/renderers.h"
#include "platform/scene.h"
#include "platform/skeleton_animation.h"
#include "shop/shop_manager.h"
#include "units/arrow_man.h"
#include "units/blacksmith.h"
#include "units/charecter_enemy.h"
#include "units/swordman.h"

namespace content_test {
namespace {

using platform::GameObject;

// What one list must satisfy. Rules are written as positional braces at the calls to check(), so
// the order of the fields matters.
struct ListRule {
    std::string owner;  // the object and behaviour, for the message
    std::string field;
    // Borrowed from the behaviour that owns it, so the engine or the loaded templates must stay
    // alive until check() returns.
    const std::vector<std::string>* list;
    size_t min_size;
    bool exact;  // the size must be exactly min_size
    // Half-open ranges of entries drawn at random from one pool: each must hold different files.
    std::vector<std::pair<size_t, size_t>> pools;
    bool sprites = false;  // pictures rather than clips
};

// Collects problems instead of stopping at the first, so one run names all the bad entries it
// meets. Both check() and expect() return normally after a failure, which means the code after
// them must still guard its own indexes and pointers.
class ClipLists : public AssetSuite {
  protected:
    void check(const ListRule& rule) {
        const std::string at = rule.owner + "." + rule.field + ": ";
        const std::vector<std::string>& list = *rule.list;
        // With min_size 2, a list of three passes when exact is false and fails when it is true.
        if (rule.exact ? list.size() != rule.min_size : list.size() < rule.min_size)
            problems_.push_back(at + "holds " + std::to_string(list.size()) + " entries, needs " +
                                (rule.exact ? "exactly " : "at least ") +
                                std::to_string(rule.min_size));
        // Covers the whole list, including entries beyond min_size.
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string why =
                rule.sprites ? assets().sprite(list[i]) : assets().clip(list[i]);
            if (!why.empty()) problems_.push_back(at + "entry " + std::to_string(i) + ": " + why);
        }
        for (const auto& [from, to] : rule.pools) {
            std::set<std::string> seen;
            // Also bounded by the list's size, so a short list gives a size problem above and no
            // read past its end. The set is new for each pool: with {0, 4} and {4, 6}, entries 4
            // and 5 must differ from each other, but either may repeat one of entries 0 to 3.
            for (size_t i = from; i < to && i < list.size(); ++i)
                if (!seen.insert(list[i]).second)
                    problems_.push_back(at + "entry " + std::to_string(i) + " repeats \"" +
                                        list[i] + "\" among entries " + std::to_string(from) +
                                        " to " + std::to_string(to - 1) + ", drawn from at random");
        }
        // Counts the rule whether it passed or not, so a test can confirm how many lists it went
        // through.
        ++checked_;
    }
    void expect(bool ok, const std::string& what) {
        if (!ok) problems_.push_back(what);
    }
    // GoogleTest runs this even when an ASSERT ended the test body early, so problems gathered up
    // to that point are still reported.
    void TearDown() override { EXPECT_TRUE(problems_.empty()) << join(problems_); }

    // The unit's own animation player (which it takes from its root when created) holds a rig
    // with every animation the unit plays.
    void check_animations(const GameObject& unit, std::initializer_list<const char*> names) {
        const std::string owner = "template \"" + unit.name() + "\"";
        const auto* anim = unit.get_component<platform::SkeletonAnimation>();
        if (!anim) {
            problems_.push_back(owner + ": no skeleton animation on its root");
            return;
        }
        // Asks once per name, so each missing animation gives its own line. The rig check also
        // opens the rig's pictures, so a bad picture shows up here too.
        for (const char* name : names)
            if (std::string why = assets().rig(anim->rig, name); !why.empty())
                problems_.push_back(owner + ": " + why);
    }

    std::vector<std::string> problems_;
    size_t checked_ = 0;
};

// Accepts null and answers false, so callers can pass an unset reference's pointer directly. It
// looks at the object's own source, not at its children.
bool has_clip(const GameObject* o) {
    const auto* source = o ? o->get_component<platform::AudioSource>() : nullptr;
    return source && !source->clip.empty();
}

// Null gives false here as well, but unlike has_clip the search goes down into the children.
bool has_particles(const GameObject* o) {
    return o && o->get_component_in_children<platform::ParticleRenderer>(true) != nullptr;
}

TEST_F(ClipLists, BattleVoicesAndAlarmsHoldEveryLineTheyDraw) {
    auto engine = game_engine();
    // Scene 1 is the level and scene 0 the menu. The engine owns the scene, so the pointers taken
    // from it below are good only while the engine lives.
    ASSERT_TRUE(open_scene(*engine, 1));
    platform::Scene& scene = *engine->scene();
    auto* gm = scene.find_object_of_type<battle::GameManager>();
    auto* smith = scene.find_object_of_type<units::blacksmith>();
    // These two assert rather than use expect(), because everything below dereferences both
    // pointers.
    ASSERT_TRUE(gm) << "the level has no GameManager";
    ASSERT_TRUE(smith) << "the level has no blacksmith";

    expect(gm->charecter.size() == 6, "GameManager.charecter: needs the six soldier types");
    // Loops over the real size, as the expectation above does not stop the test.
    for (size_t i = 0; i < gm->charecter.size(); ++i)
        check(
            {"GameManager.charecter[" + std::to_string(i) + "] \"" + gm->charecter[i].name_ + "\"",
             "dialog",
             &gm->charecter[i].dialog,
             2,
             false,
             {{0, 2}}});
    check({"GameManager", "NotThisPlace", &gm->NotThisPlace, 2, false, {{0, 2}}});
    check({"GameManager", "NotInaNotEnoughIron", &gm->NotInaNotEnoughIron, 2, false, {{0, 2}}});

    const std::string bs = "blacksmith \"" + object_path(smith->object()) + "\"";
    // These four lists need a minimum length equal to the end of their pool, because a random
    // index below 2 or 3 must find an entry. Longer lists pass, but the extra entries are not
    // compared for repeats.
    check({bs, "clip", &smith->clip, 2, false, {{0, 2}}});
    check({bs, "clipattackenemy", &smith->clipattackenemy, 3, false, {{0, 3}}});
    check({bs, "FireSelected", &smith->FireSelected, 3, false, {{0, 3}}});
    check({bs, "hourseSelected", &smith->hourseSelected, 3, false, {{0, 3}}});
    // Child 0 sounds the alarm, child 1 its voice line, child 2 the power-up line.
    expect(smith->object().child_count() >= 3, bs + ": needs three children with audio sources");
    // Guarded by the child count as well: a blacksmith with two children gets the problem above,
    // and child(2) is not asked for.
    for (size_t i = 0; i < 3 && i < smith->object().child_count(); ++i)
        expect(smith->object().child(i)->get_component<platform::AudioSource>() != nullptr,
               bs + ": child " + std::to_string(i) + " has no audio source");

    expect(gm->Effect_spawn.size() >= 4,
           "GameManager.Effect_spawn: needs the four placement effects");
    for (size_t i = 0; i < gm->Effect_spawn.size(); ++i) {
        const GameObject* fx = gm->Effect_spawn[i].get();
        // The renderer must sit on the template's own object; one on a child is not enough here,
        // whereas has_particles would accept it.
        expect(fx && fx->get_component<platform::ParticleRenderer>(),
               "GameManager.Effect_spawn[" + std::to_string(i) +
                   "]: needs a template with a particle renderer on itself");
    }
    for (const auto& [name, panel] :
         {std::pair{"PanelVictory", &gm->PanelVictory}, {"PanelGameOver", &gm->PanelGameOver}})
        expect(has_clip(panel->get()),
               std::string("GameManager.") + name + ": needs an audio source with its sound");
    // Six dialog lists, two from GameManager and four from the blacksmith make 12. The count
    // catches a character list of the wrong length, which would change the number of rules run.
    EXPECT_EQ(checked_, 12u);
}

TEST_F(ClipLists, ShopSoundBankAndMenuTogglesHoldEveryEntry) {
    auto engine = game_engine();
    ASSERT_TRUE(open_scene(*engine, 0));
    platform::Scene& scene = *engine->scene();
    auto* shop = scene.find_object_of_type<shop::Shopmanager>();
    auto* menu = scene.find_object_of_type<menu::menu_manager>();
    ASSERT_TRUE(shop) << "the menu has no Shopmanager";
    ASSERT_TRUE(menu) << "the menu has no menu_manager";
    // 0-3 coins short, 4-5 gems short, 11-13 Darvenor: each drawn at random.
    check({"Shopmanager", "soundui", &shop->soundui, 14, false, {{0, 4}, {4, 6}, {11, 14}}});
    // Exactly two entries, opened as pictures because of the last argument. The pool {0, 2}
    // requires the two to be different files.
    check({"menu_manager", "music_Sprite", &menu->music_Sprite, 2, true, {{0, 2}}, true});
    const auto* music = menu->object().get_component<platform::AudioSource>();
    // The source must be on the menu manager's own object, hold a clip and loop; without looping
    // the music would end after one pass.
    expect(music && !music->clip.empty() && music->loop,
           "menu_manager: its object needs the looping menu music");

    // Brings lists of object references and lists of text references to one shape, so a single
    // loop can check both. A null entry stands for a reference that names no object.
    struct Sized {
        const char* field;
        size_t size;
        bool exact;
        std::vector<const GameObject*> entries;
    };
    auto objects = [](const std::vector<platform::ObjectRef>& refs) {
        std::vector<const GameObject*> out;
        for (const auto& r : refs) out.push_back(r.get());
        return out;
    };
    auto texts = [](const std::vector<platform::Ref<platform::Text>>& refs) {
        std::vector<const GameObject*> out;
        // A text reference that resolves to nothing becomes null instead of being dereferenced,
        // and the loop below reports it by index.
        for (const auto& r : refs) out.push_back(r.get() ? &r.get()->object() : nullptr);
        return out;
    };
    const Sized arrays[] = {
        {"panels", 2, false, objects(shop->panels)},
        {"Powers", 4, true, objects(shop->Powers)},
        {"textAmountPowerups", 4, true, texts(shop->textAmountPowerups)},
        {"VFXLevelUp", 7, true, objects(shop->VFXLevelUp)},
        {"LevelSoldier", 7, true, texts(shop->LevelSoldier)},
        {"powerORCastel", 2, true, objects(shop->powerORCastel)},
    };
    // Size and contents are judged separately: a list of the right length can still have a
    // reference that leads nowhere, and a list of the wrong length still has its entries examined.
    for (const Sized& a : arrays) {
        const std::string at = std::string("Shopmanager.") + a.field + ": ";
        expect(a.exact ? a.entries.size() == a.size : a.entries.size() >= a.size,
               at + "holds " + std::to_string(a.entries.size()) + " entries, needs " +
                   std::to_string(a.size));
        for (size_t i = 0; i < a.entries.size(); ++i)
            expect(a.entries[i] != nullptr, at + "entry " + std::to_string(i) + " names no object");
    }
    // Either a particle effect or a skeleton animation will do. The reference is tested before the
    // second search, so a null entry is not dereferenced; it fails here as well as in the loop
    // above and is reported twice.
    for (size_t i = 0; i < shop->VFXLevelUp.size(); ++i)
        expect(
            has_particles(shop->VFXLevelUp[i].get()) ||
                (shop->VFXLevelUp[i] &&
                 shop->VFXLevelUp[i]->get_component_in_children<platform::SkeletonAnimation>(true)),
            "Shopmanager.VFXLevelUp[" + std::to_string(i) + "]: shows no effect");
}

TEST_F(ClipLists, EveryUnitTemplateHoldsItsCriesBowSoundsSplashesAndAnimations) {
    const TemplateScene loaded = load_templates("scenes/level.json");
    // Load errors stop the test first, since a template that failed to load would otherwise
    // surface as nothing more than a low count at the end.
    ASSERT_TRUE(loaded.errors.empty()) << join(loaded.errors);
    size_t enemies = 0, swordsmen = 0, archers = 0;
    // Templates with none of the three unit components match no branch and are passed over, so the
    // counters tell whether the units were really found.
    for (const GameObject* t : loaded.templates) {
        const std::string name = "template \"" + t->name() + "\" ";
        // Shared by the three kinds of unit. Entries past the first two must hold a particle
        // effect as well.
        auto splashes = [&](const std::vector<platform::ObjectRef>& list,
                            const std::string& owner) {
            expect(list.size() >= 2, owner + ".Splash_blood: needs the hit and the death splash");
            for (size_t i = 0; i < list.size(); ++i)
                expect(has_particles(list[i].get()),
                       owner + ".Splash_blood[" + std::to_string(i) + "]: no particle effect");
        };
        if (const auto* e = t->get_component<units::charecter_enemy>()) {
            ++enemies;
            // Entries 0-12 are the falls by arrow, 13-43 the falls by blades, fire, volley and
            // horse.
            check({name + "charecter_enemy", "clips", &e->clips, 44, true, {{0, 13}, {13, 44}}});
            // The bound is the exact length demanded of clips just above, so 43 is the last valid
            // index. If the list's length changes, this limit and the pools have to change with
            // it.
            expect(e->IndexTypeKill >= 0 && e->IndexTypeKill < 44,
                   name + "charecter_enemy.IndexTypeKill: not an entry of clips");
            splashes(e->Splash_blood, name + "charecter_enemy");
            check_animations(*t, {"walk", "attack", "idle", "die"});
            // Melee enemies may go without a clip on their own source; only those flagged as
            // archers need one.
            if (e->isArrowman)
                expect(has_clip(t),
                       name + ": an archer enemy needs its shot sound on its own source");
        }
        if (const auto* s = t->get_component<units::swordman>()) {
            ++swordsmen;
            // The pool is the whole list, as no fixed length is required: one clip is enough, and
            // any further ones must be different files. An empty list fails on size, and its pool
            // {0, 0} compares nothing.
            check({name + "swordman", "clips", &s->clips, 1, false, {{0, s->clips.size()}}});
            splashes(s->Splash_blood, name + "swordman");
            // The swordsman needs two attack animations; the archer below needs just the first.
            check_animations(*t, {"idle", "attack1", "attack2", "die"});
        }
        if (const auto* a = t->get_component<units::arrow_man>()) {
            ++archers;
            check({name + "arrow_man", "clips", &a->clips, 1, false, {{0, a->clips.size()}}});
            splashes(a->Splash_blood, name + "arrow_man");
            check_animations(*t, {"idle", "attack1", "die"});
        }
    }
    // Enemies have a lower bound, so new kinds can be added without touching this test, while the
    // soldiers must come to exactly six. A soldier template that lost its unit component would be
    // skipped by the loop and show up here as a sum of five.
    EXPECT_GE(enemies, 4u) << "at least four enemy kinds";
    EXPECT_EQ(swordsmen + archers, 6u) << "the six soldier types";
    // The sum alone could be met by six swordsmen, leaving the archer checks never run.
    EXPECT_GE(archers, 1u);
}

}  // namespace
}  // namespace content_test
