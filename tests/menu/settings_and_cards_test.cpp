// The settings panel's music and voice switches, and the information panel's cards and tabs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "menu_fixture.h"

using menu_test::MenuScene;

namespace {

// Plays the menu scene by tapping named buttons and letting time pass, then compares what the
// player would see and hear with the stored values. The audio tests follow the two switches from
// the store through start-up to sprites and audio sources, and back to the store after a tap. The
// card tests read the manager's lists and look at which entries are active. Both panels need
// opening, and time to settle, before anything on them is tapped, so the tests wait after the
// opening tap.
constexpr const char* kMusicToggle = "ToogleMusic";
constexpr const char* kVoiceToggle = "ToggleSound";
// Ends in a slash so that a toggle's name can be appended to give the full path for sprite();
// tap() takes the bare name instead.
const std::string kSettings = "Canvas/Panel_setting/Panel_setting_body/";

platform::AudioSource& menu_music(MenuScene& m) {
    return *m.manager().object().get_component<platform::AudioSource>();
}

// The enemy kinds of the roster table with a card on the enemies' page: every kind of the waves
// and every chapter's boss.
size_t enemy_kinds_with_cards() {
    // Read from the source tree, so the expected number follows the roster without an edit here. A
    // missing or malformed file makes parse throw, which fails the test instead of giving a count
    // of zero.
    std::ifstream in(std::filesystem::path(GAME_SOURCE_ROOT) / "content/roster.json");
    const nlohmann::json roster = nlohmann::json::parse(in);
    size_t n = 0;
    for (const auto& kind : roster.at("enemy_kinds"))
        if (kind.contains("card")) ++n;
    return n;
}

void open_settings(MenuScene& m) {
    m.tap("btn_setting");
    m.seconds(0.6);  // the panel rises into place
}

}  // namespace

TEST(AudioSettings, PanelShowsTheStoredSwitches) {
    struct Case {
        int music, dialog;
        bool music_on_look, voice_on_look;
    };
    // A value other than 0 and 1 shows the off look.
    for (Case c : {Case{1, 1, true, true}, Case{0, 1, false, true}, Case{1, 0, true, false},
                   Case{2, 7, false, false}}) {
        // The values are put in the store through the constructor's callback, so the menu's
        // start-up already finds them; no tap is involved in this test.
        MenuScene m(1, [&](auto& s) {
            s.set("Music", c.music);
            s.set("dialog", c.dialog);
        });
        open_settings(m);
        // Index 1 holds the on look and index 0 the off look, shared by both switches.
        const auto& looks = m.manager().music_Sprite;
        EXPECT_EQ(m.sprite(kSettings + kMusicToggle), looks[c.music_on_look ? 1 : 0]) << c.music;
        EXPECT_EQ(m.sprite(kSettings + kVoiceToggle), looks[c.voice_on_look ? 1 : 0]) << c.dialog;
        // These two fields run opposite to their names: they are true when the stored value is
        // anything but 1. For the pair 2 and 7 both are true.
        EXPECT_EQ(m.manager().IsOnMusic, c.music != 1);
        EXPECT_EQ(m.manager().IsOnDialog, c.dialog != 1);
        // Muting asks for exactly 0, while the look asks for exactly 1. A stored 2 therefore shows
        // the off look and leaves the source unmuted.
        EXPECT_EQ(menu_music(m).mute(), c.music == 0)
            << "the menu's start-up applies the music switch";
    }
}

TEST(AudioSettings, MusicToggleStopsAndMutesThenPlaysAgainFromTheStart) {
    MenuScene m;
    open_settings(m);
    auto& music = menu_music(m);
    // Start-up may already have played the music, so the count is compared with this baseline
    // rather than with a fixed number.
    const int plays = music.play_count();
    m.tap(kMusicToggle);
    EXPECT_EQ(m.store().get("Music"), 0);
    EXPECT_TRUE(music.mute());
    EXPECT_FALSE(music.is_playing());
    EXPECT_EQ(m.sprite(kSettings + kMusicToggle), m.manager().music_Sprite[0]);

    m.tap(kMusicToggle);
    EXPECT_EQ(m.store().get("Music"), 1);
    EXPECT_FALSE(music.mute());
    EXPECT_EQ(music.play_count(), plays + 1);
    EXPECT_TRUE(music.is_playing());
    EXPECT_EQ(m.sprite(kSettings + kMusicToggle), m.manager().music_Sprite[1]);
}

TEST(AudioSettings, VoiceOffReappliesTheMusicSwitchToEveryMenuSource) {
    // Music on: turning the voices off unmutes every shown source.
    MenuScene on;
    auto& shop_source = *on.shop().object().get_component<platform::AudioSource>();
    // Muted by hand so that the unmuting seen below can come only from the press.
    shop_source.set_mute(true);
    open_settings(on);
    on.tap(kVoiceToggle);
    EXPECT_EQ(on.store().get("dialog"), 0);
    EXPECT_FALSE(shop_source.mute());
    EXPECT_GE(on.manager().allAudioSources.size(), 2u);

    // Music off: the same press mutes them all; turning the voices on again changes no source.
    MenuScene off(1, [](auto& s) { s.set("Music", 0); });
    open_settings(off);
    off.tap(kVoiceToggle);
    for (const auto& s : off.manager().allAudioSources) EXPECT_TRUE(s->mute());
    off.tap(kVoiceToggle);
    EXPECT_EQ(off.store().get("dialog"), 1);
    EXPECT_EQ(off.sprite(kSettings + kVoiceToggle), off.manager().music_Sprite[1]);
}

TEST(AudioSettings, SwitchesPersistIntoTheNextMenu) {
    MenuScene m(1);
    open_settings(m);
    m.tap(kMusicToggle);
    m.tap("btn_setting_close");
    EXPECT_FALSE(m.shown("Canvas/Panel_setting"));
    // Loads the menu again on the same store; the two frames let its start-up run and apply the
    // saved switch.
    m.e().load_scene(0);
    m.e().run_frames(2);
    EXPECT_TRUE(menu_music(m).mute());
    EXPECT_EQ(m.store().get("Music"), 0);
}

namespace {

const std::string kInfo = "Canvas/panelInfoSolders/panelInfoSolders_body/";

// Counts the active entries of a list and leaves the index of the last one in `which`. With none
// active `which` keeps its old value, so it means something only when the count is 1.
int shown_cards(MenuScene&, const std::vector<platform::ObjectRef>& list, int* which) {
    int n = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->active_self()) {
            ++n;
            *which = static_cast<int>(i);
        }
    return n;
}

}  // namespace

TEST(InformationCards, EachListShowsItsFirstCardAfterStartUp) {
    MenuScene m;
    auto& mm = m.manager();
    for (const auto* list : {&mm.CardFrends, &mm.CardEnemes, &mm.Cardpowers}) {
        // Starts at -1 so that a list with no active card cannot pass for one showing card 0.
        int which = -1;
        EXPECT_EQ(shown_cards(m, *list, &which), 1);
        EXPECT_EQ(which, 0);
    }
    EXPECT_EQ(mm.CardFrends.size(), 7u);
    EXPECT_EQ(mm.CardEnemes.size(), enemy_kinds_with_cards());
    EXPECT_EQ(mm.Cardpowers.size(), 4u);
}

TEST(InformationCards, EveryCardHasAPictureAndPersianText) {
    MenuScene m;
    auto& mm = m.manager();
    for (const auto* list : {&mm.CardFrends, &mm.CardEnemes, &mm.Cardpowers})
        for (const platform::ObjectRef& card : *list) {
            auto* picture = card->find_child("picture");
            ASSERT_NE(picture, nullptr) << card->name();
            EXPECT_FALSE(picture->get_component<platform::Image>()->sprite.empty());
            for (const char* part : {"name", "about"}) {
                const std::string& t =
                    card->find_child(part)->get_component<platform::Text>()->text;
                // The size is in bytes, and a Persian letter takes two in UTF-8: two letters make
                // 4 and fail, three make 6 and pass.
                EXPECT_GT(t.size(), 4u) << card->name() << " " << part;
                EXPECT_EQ(t.find("menu.card"), std::string::npos)
                    << "untranslated key on " << card->name();
                // Letters of the Arabic block, U+0600 to U+06FF, have lead bytes 0xD8 to 0xDB,
                // whose high half is 0xD0. A Latin letter such as A, 0x41, gives 0x40 and fails.
                EXPECT_EQ(static_cast<unsigned char>(t[0]) & 0xF0, 0xD0)
                    << card->name() << " starts in Persian";
            }
        }
}

TEST(InformationCards, ChoosingAnEnemyCardLeavesTheOtherListsAlone) {
    MenuScene m;
    m.tap("btn_info");
    m.seconds(0.6);
    m.tap("tab_enemies");
    m.seconds(0.5);
    // Taken after the tab was tapped, so the difference checked below is the sound of the card
    // alone.
    const int sounds = m.shop_sound_count();
    m.tap("thumb_enemy_axe");
    auto& mm = m.manager();
    int which = -1;
    EXPECT_EQ(shown_cards(m, mm.CardEnemes, &which), 1);
    EXPECT_EQ(which, 2);
    EXPECT_EQ(shown_cards(m, mm.CardFrends, &which), 1);
    EXPECT_EQ(which, 0);
    EXPECT_EQ(shown_cards(m, mm.Cardpowers, &which), 1);
    EXPECT_EQ(which, 0);
    EXPECT_EQ(m.shop_sound_count(), sounds + 1);
    EXPECT_EQ(m.last_shop_sound(), 7);
}

TEST(InformationCards, TabsSwitchBothRowsAndSurviveClosingThePanel) {
    MenuScene m;
    m.tap("btn_info");
    m.seconds(0.6);
    m.tap("tab_powers");
    // Requires the chosen index to be active and the other two inactive, in the pages and in the
    // tab marks alike, so two pages shown at once would fail too.
    auto check_tab = [&](int tab) {
        const auto& pages = m.manager().TabPanelsInfo;
        const auto& marks = m.manager().TabPanelsInfo2;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pages[static_cast<size_t>(i)]->active_self(), i == tab) << i;
            EXPECT_EQ(marks[static_cast<size_t>(i)]->active_self(), i == tab) << i;
        }
    };
    check_tab(2);
    m.tap("btn_info_close");
    EXPECT_FALSE(m.shown("Canvas/panelInfoSolders"));
    m.tap("btn_info");
    m.seconds(0.6);
    check_tab(2);
    EXPECT_TRUE(m.shown(kInfo + "page_powers/cards_powers/card_fire"));
}
