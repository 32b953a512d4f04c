// The emoji picker's catalogue and its search test.

#include "services/emoji/emoji_table_data.h"
#include "services/emoji_service.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The category names, as the picker's tabs show them.
const QString kGloamtideName = u"🎃 Gloamtide"_s;
// Filled from the rows of the animated table that start with kZarpiPrefix, so this category has no
// list in FixedLists.
const QString kZarpiName = u"Zarpi"_s;
// The character set's rows of the animated table share this prefix.
const QString kZarpiPrefix = u":zarpi"_s;

// One fixed list per category, in the order the category shows it.
struct FixedLists {

    // "🎃 Gloamtide"
    QStringList gloamtide {
        u":jack_o_lantern:"_s, u":ghost:"_s, u":bat:"_s, u":skull:"_s, u":skull_and_crossbones:"_s, u":vampire:"_s,
        u":zombie:"_s, u":spider:"_s, u":crystal_ball:"_s, u":broom:"_s, u":japanese_goblin:"_s, u":mage:"_s,
        u":owl:"_s, u":derelict_house:"_s, u":headstone:"_s, u":chains:"_s, u":top_hat:"_s, u":red_paper_lantern:"_s,
        u":disguise:"_s, u":clown:"_s
    };
    // "Caras Felices"
    QStringList happyFaces {
        u":smile:"_s, u":smile_with_big_eyes:"_s, u":grin:"_s, u":grinning:"_s, u":laughing:"_s, u":grin_sweat:"_s,
        u":joy:"_s, u":rofl:"_s, u":wink:"_s, u":kissing:"_s, u":kissing_smiling_eyes:"_s,
        u":kissing_closed_eyes:"_s, u":kissing_heart:"_s, u":heart_eyes:"_s, u":star_struck:"_s,
        u":partying_face:"_s, u":upside_down_face:"_s, u":slightly_happy:"_s, u":happy_cry:"_s,
        u":holding_back_tears:"_s, u":blush:"_s, u":warm_smile:"_s, u":relieved:"_s, u":head_nod:"_s, u":smirk:"_s,
        u":drool:"_s, u":yum:"_s, u":stuck_out_tongue:"_s, u":squinting_tongue:"_s, u":winky_tongue:"_s,
        u":zany_face:"_s, u":woozy:"_s, u":hug_face:"_s, u":peeking:"_s, u":innocent:"_s, u":cowboy:"_s,
        u":sunglasses_face:"_s
    };
    // "Nuevos animados"
    QStringList newAnimated {
        u":!!:"_s, u":!?:"_s, u":+:"_s, u":100:"_s, u":1st_place_medal:"_s, u":2nd_place_medal:"_s, u":3_hearts:"_s,
        u":3rd_place_medal:"_s, u":8_ball:"_s, u":?:"_s, u":admission_tickets:"_s, u":airplane:"_s, u":anchor:"_s,
        u":anger_bubble:"_s, u":avocado:"_s, u":baby_bottle:"_s, u":bacon:"_s, u":ballot_box:"_s, u":banjo:"_s,
        u":bar_chart:"_s, u":basketball:"_s, u":beans:"_s, u":bear_face:"_s, u":bell_pepper:"_s, u":beverage_box:"_s,
        u":blossom:"_s, u":blueberries:"_s, u":bone:"_s, u":books:"_s, u":brain:"_s, u":bread:"_s, u":broccoli:"_s,
        u":broom:"_s, u":bubble_tea:"_s, u":cactus:"_s, u":camera:"_s, u":carousel_horse:"_s, u":carrot:"_s,
        u":chains:"_s, u":chart_decreasing:"_s, u":chart_increasing:"_s, u":cheese_wedge:"_s, u":cherries:"_s,
        u":cherry_blossom:"_s, u":chess_pawn:"_s, u":chopsticks:"_s, u":cloud:"_s, u":cookie:"_s, u":copyright:"_s,
        u":cricket:"_s, u":crown:"_s, u":cucumber:"_s, u":cyclone:"_s, u":dango:"_s, u":debris:"_s,
        u":delivery_truck:"_s, u":derelict_house:"_s, u":distorted_face:"_s, u":diya_lamp:"_s, u":doughnut:"_s,
        u":ear_of_corn:"_s, u":electric_plug:"_s, u":evergreen_tree:"_s, u":exclamation_double:"_s,
        u":exclamation_question_mark:"_s, u":fight:"_s, u":film:"_s, u":flamingo:"_s,
        u":fork_and_knife_with_plate:"_s, u":fox_face:"_s, u":fuel_pump:"_s, u":garlic:"_s, u":ginger:"_s,
        u":grapes:"_s, u":green_salad:"_s, u":guitar:"_s, u":hairy_creature:"_s, u":hamburger:"_s,
        u":hammer_and_wrench:"_s, u":heart:"_s, u":hedgehog:"_s, u":herb:"_s, u":high_heeled_shoe:"_s, u":hole:"_s,
        u":hot_dog:"_s, u":hot_springs:"_s, u":hourglass_done:"_s, u":hourglass_not_done:"_s, u":house:"_s,
        u":hugging:"_s, u":hyacinth:"_s, u":ice_cream:"_s, u":kiwi_fruit:"_s, u":landslide:"_s,
        u":laptop_computer:"_s, u":leafy_green:"_s, u":lemon:"_s, u":linked_paperclips:"_s, u":lion_face:"_s,
        u":locomotive:"_s, u":lotus:"_s, u":magnifying_glass_tilted_right:"_s, u":mandarin:"_s, u":mango:"_s,
        u":maple_leaf:"_s, u":mate:"_s, u":megaphone:"_s, u":melon:"_s, u":milk_tea:"_s, u":milky_way:"_s,
        u":moai:"_s, u":moon_face_full:"_s, u":moon_face_new:"_s, u":motorcycle:"_s, u":mushroom:"_s,
        u":national_park:"_s, u":oden:"_s, u":ogre:"_s, u":ok_button:"_s, u":onion:"_s, u":optical_disk:"_s,
        u":orange:"_s, u":orca:"_s, u":package:"_s, u":pager:"_s, u":pancakes:"_s, u":panda:"_s, u":parachute:"_s,
        u":partly_sunny:"_s, u":paw prints:"_s, u":pea_pod:"_s, u":pear:"_s, u":penguin:"_s, u":performing_arts:"_s,
        u":pie:"_s, u":pineapple:"_s, u":pizza:"_s, u":piñata:"_s, u":potato:"_s, u":poultry_leg:"_s, u":pretzel:"_s,
        u":printer:"_s, u":raccoon:"_s, u":red_apple:"_s, u":registered:"_s, u":ring_buoy:"_s, u":ringed_planet:"_s,
        u":rock:"_s, u":rugby_football:"_s, u":running_shoe:"_s, u":salt:"_s, u":scissors:"_s, u":shopping_cart:"_s,
        u":skis:"_s, u":sloth:"_s, u":socks:"_s, u":soft_ice_cream:"_s, u":spade:"_s, u":speaking_head:"_s,
        u":speech_bubble:"_s, u":star:"_s, u":stethoscope:"_s, u":stop_sign:"_s, u":strawberry:"_s, u":sunset:"_s,
        u":taco:"_s, u":tangerine:"_s, u":teacup_without_handle:"_s, u":teapot:"_s, u":television:"_s,
        u":thermometer:"_s, u":tractor:"_s, u":trade_mark:"_s, u":treasure:"_s, u":trombone:"_s, u":tulip:"_s,
        u":up!:"_s, u":vertical_traffic_light:"_s, u":wastebasket:"_s, u":watermelon:"_s, u":wolf:"_s
    };
    // "Caras Tristes"
    QStringList sadFaces {
        u":loudly_crying:"_s, u":pensive:"_s, u":pleading:"_s, u":sad:"_s, u":downcast:"_s, u":sweat:"_s,
        u":worried:"_s, u":concerned:"_s, u":cry:"_s, u":big_frown:"_s, u":frown:"_s, u":slightly_frowning:"_s,
        u":anxious_with_sweat:"_s, u":scared:"_s, u":anguished:"_s, u":gasp:"_s, u":weary:"_s, u":distraught:"_s,
        u":tired:"_s, u":sleepy:"_s, u":sleep:"_s
    };
    // "Caras Expresivas"
    QStringList expressiveFaces {
        u":screaming:"_s, u":raised_eyebrow:"_s, u":monocle:"_s, u":unamused:"_s, u":rolling_eyes:"_s, u":exhale:"_s,
        u":triumph:"_s, u":angry:"_s, u":rage:"_s, u":cursing:"_s, u":mouth_open:"_s, u":hushed:"_s,
        u":surprised:"_s, u":astonished:"_s, u":flushed:"_s, u":exploding_head:"_s, u":mind_blown:"_s,
        u":confounded:"_s, u":persevering:"_s, u":x_eyes:"_s, u":dizzy_face:"_s, u":shaking_face:"_s,
        u":cold_face:"_s, u":hot_face:"_s, u":sweat_face:"_s, u":nauseated:"_s, u":sick:"_s, u":vomit:"_s,
        u":sneeze:"_s, u":thermometer_face:"_s, u":bandage_face:"_s, u":mask:"_s, u":liar:"_s, u":thinking_face:"_s,
        u":shushing_face:"_s, u":hand_over_mouth:"_s, u":chuckling:"_s, u":yawn:"_s, u":grimacing:"_s,
        u":expressionless:"_s, u":neutral_face:"_s, u":zipper_face:"_s, u":salute:"_s, u":money_face:"_s,
        u":nerd_face:"_s, u":disguise:"_s, u":clown:"_s, u":imp_smile:"_s, u":imp_frown:"_s, u":ghost:"_s,
        u":skull:"_s, u":robot:"_s, u":alien:"_s, u":alien_monster:"_s
    };
    // "Demonios"
    QStringList demons {
        u":imp_smile:"_s, u":imp_frown:"_s, u":imp:"_s, u":smiling_imp:"_s, u":devil:"_s, u":diablo:"_s, u":ogre:"_s,
        u":japanese_goblin:"_s, u":goblin:"_s, u":ghost:"_s, u":skull:"_s, u":skull_and_crossbones:"_s, u":bat:"_s,
        u":jack_o_lantern:"_s, u":alien:"_s, u":alien_monster:"_s, u":robot:"_s, u":scream:"_s, u":scared:"_s
    };
    // "Gatos"
    QStringList cats {
        u":smiley_cat:"_s, u":smile_cat:"_s, u":joy_cat:"_s, u":heart_eyes_cat:"_s, u":smirk_cat:"_s,
        u":kissing_cat:"_s, u":scream_cat:"_s, u":crying_cat_face:"_s, u":pouting_cat:"_s
    };
    // "Gestos"
    QStringList gestures {
        u":clap:"_s, u":thumbs_up:"_s, u":+1:"_s, u":thumbs_down:"_s, u":heart_hands:"_s, u":hooray:"_s,
        u":raising_hands:"_s, u":open_hands:"_s, u":palms_up:"_s, u":fist_rightwards:"_s, u":fist_leftwards:"_s,
        u":raised_fist:"_s, u":bump:"_s, u":fist:"_s, u":wave:"_s, u":back_hand:"_s, u":palm:"_s, u":raised_hand:"_s,
        u":prosper:"_s, u":spock:"_s, u":vulcan:"_s, u":love_you_gesture:"_s, u":horns:"_s, u":metal:"_s,
        u":peace_hand:"_s, u":v:"_s, u":victory:"_s, u":crossed_fingers:"_s, u":finger_heart:"_s, u":snap:"_s,
        u":call_me_hand:"_s, u":pinched_fingers:"_s, u":pinch:"_s, u":ok:"_s, u":pointing:"_s, u":point_right:"_s,
        u":point_left:"_s, u":index_finger:"_s, u":point_up:"_s, u":point_down:"_s, u":middle_finger:"_s,
        u":writing_hand:"_s, u":selfie:"_s, u":folded_hands:"_s, u":pray:"_s, u":nail_care:"_s, u":handshake:"_s,
        u":dancer_woman:"_s
    };
    // "Corazones"
    QStringList hearts {
        u":red_heart:"_s, u":orange_heart:"_s, u":yellow_heart:"_s, u":green_heart:"_s, u":light_blue_heart:"_s,
        u":blue_heart:"_s, u":purple_heart:"_s, u":brown_heart:"_s, u":black_heart:"_s, u":grey_heart:"_s,
        u":white_heart:"_s, u":pink_heart:"_s, u":cupid:"_s, u":gift_heart:"_s, u":sparkling_heart:"_s,
        u":heart_grow:"_s, u":beating_heart:"_s, u":revolving_hearts:"_s, u":two_hearts:"_s, u":love_letter:"_s,
        u":heart_box:"_s, u":heart_exclamation_point:"_s, u":bandaged_heart:"_s, u":broken_heart:"_s,
        u":fire_heart:"_s, u":kiss:"_s, u":anatomical_heart:"_s, u":blood:"_s
    };
    // "Celebración"
    QStringList celebration {
        u":party_popper:"_s, u":confetti_ball:"_s, u":balloon:"_s, u":birthday_cake:"_s, u":wrapped_gift:"_s,
        u":fireworks:"_s, u":pinata:"_s, u":disco_ball:"_s, u":mirror_ball:"_s, u":first_place_medal:"_s,
        u":gold_medal:"_s, u":second_place_medal:"_s, u":silver_medal:"_s, u":third_place_medal:"_s,
        u":bronze_medal:"_s, u":trophy:"_s, u":hundred:"_s, u":one_hundred:"_s, u":points:"_s, u":sparkles:"_s,
        u":glowing_star:"_s
    };
    // "Naturaleza"
    QStringList nature {
        u":bouquet:"_s, u":flowers:"_s, u":rose:"_s, u":wilted_flower:"_s, u":fallen_leaf:"_s, u":plant:"_s,
        u":seed:"_s, u":leaves:"_s, u":four_leaf_clover:"_s, u":luck:"_s, u":leafless_tree:"_s, u":cold:"_s,
        u":snowflake:"_s, u":winter:"_s, u":snowman:"_s, u":snowman_with_snow:"_s, u":volcano:"_s, u":sunrise:"_s,
        u":sunrise_over_mountains:"_s, u":rainbow:"_s, u":bubbles:"_s, u":ocean:"_s, u":wind_face:"_s,
        u":tornado:"_s, u":droplet:"_s, u":rain_cloud:"_s, u":cloud_with_lightning:"_s, u":comet:"_s,
        u":sun_with_face:"_s, u":moon_face_first_quarter:"_s, u":moon_face_last_quarter:"_s,
        u":globe_showing_europe_africa:"_s, u":globe_showing_americas:"_s, u":globe_showing_asia_australia:"_s
    };
    // "Animales"
    QStringList animals {
        u":cow_face:"_s, u":unicorn:"_s, u":lizard:"_s, u":dragon:"_s, u":t_rex:"_s, u":dinosaur:"_s, u":turtle:"_s,
        u":crocodile:"_s, u":snake:"_s, u":frog:"_s, u":rabbit:"_s, u":rat:"_s, u":poodle:"_s, u":dog:"_s,
        u":guide_dog:"_s, u":service_dog:"_s, u":pig:"_s, u":racehorse:"_s, u":donkey:"_s, u":ox:"_s, u":goat:"_s,
        u":kangaroo:"_s, u":tiger:"_s, u":monkey:"_s, u":gorilla:"_s, u":orangutan:"_s, u":chipmunk:"_s,
        u":otter:"_s, u":bat:"_s, u":bird:"_s, u":black_bird:"_s, u":rooster:"_s, u":hatching_chick:"_s,
        u":baby_chick:"_s, u":hatched_chick:"_s, u":eagle:"_s, u":owl:"_s, u":dove:"_s, u":goose:"_s, u":peacock:"_s,
        u":phoenix:"_s, u":pato:"_s, u":antipatos:"_s, u":duck:"_s, u":seal:"_s, u":shark:"_s, u":dolphin:"_s,
        u":whale:"_s, u":fish:"_s, u":blowfish:"_s, u":lobster:"_s, u":crab:"_s, u":octopus:"_s, u":jellyfish:"_s,
        u":scorpion:"_s, u":spider:"_s, u":snail:"_s, u":ant:"_s, u":mosquito:"_s, u":cockroach:"_s, u":fly:"_s,
        u":bee:"_s, u":lady_bug:"_s, u":butterfly:"_s, u":bug:"_s, u":worm:"_s, u":paw_prints:"_s,
        u":see_no_evil_monkey:"_s, u":hear_no_evil_monkey:"_s, u":speak_no_evil_monkey:"_s
    };
    // "Comida"
    QStringList food {
        u":tomato:"_s, u":beet:"_s, u":root_vegetable:"_s, u":turnip:"_s, u":cooking:"_s, u":burrito:"_s,
        u":spaghetti:"_s, u":steaming_bowl:"_s, u":popcorn:"_s, u":hot_beverage:"_s, u":clinking_beer_mugs:"_s,
        u":clinking_glasses:"_s, u":bottle_with_popping_cork:"_s, u":wine_glass:"_s, u":pour:"_s,
        u":tropical_drink:"_s
    };
    // "Deportes"
    QStringList sports {
        u":soccer_ball:"_s, u":baseball:"_s, u":softball:"_s, u":tennis:"_s, u":badminton:"_s, u":lacrosse:"_s,
        u":cricket_game:"_s, u":field_hockey:"_s, u":ice_hockey:"_s, u":ice_skate:"_s, u":roller_skates:"_s,
        u":ballet_shoes:"_s, u":skateboard:"_s, u":flag_in_hole:"_s, u":direct_hit:"_s, u":target:"_s,
        u":flying_disc:"_s, u":boomerang:"_s, u":kite:"_s, u":fishing_pole:"_s, u":martial_arts_uniform:"_s,
        u":eight_ball:"_s, u":ping_pong:"_s, u":bowling:"_s, u":die:"_s, u":slot_machine:"_s
    };
    // "Transporte"
    QStringList transport {
        u":construction:"_s, u":police_car_light:"_s, u":bicycle:"_s, u":automobile:"_s, u":racing_car:"_s,
        u":taxi:"_s, u":bus:"_s, u":sailboat:"_s, u":canoe:"_s, u":flying_saucer:"_s, u":rocket:"_s,
        u":airplane_departure:"_s, u":airplane_arrival:"_s, u":roller_coaster:"_s, u":ferris_wheel:"_s,
        u":camping:"_s
    };
    // "Música"
    QStringList music {
        u":saxophone:"_s, u":trumpet:"_s, u":violin:"_s, u":harp:"_s, u":drum:"_s, u":maracas:"_s, u":clapper:"_s,
        u":musical_notes:"_s
    };
    // "Objetos"
    QStringList objects {
        u":battery_full:"_s, u":battery_low:"_s, u":coin:"_s, u":money_with_wings:"_s, u":gem_stone:"_s,
        u":balance_scale:"_s, u":light_bulb:"_s, u":graduation_cap:"_s, u":ring:"_s, u":fan:"_s, u":umbrella:"_s,
        u":dig:"_s, u":shovel:"_s, u":gear:"_s, u":broken_chain:"_s, u":pencil:"_s, u":alarm_clock:"_s,
        u":bellhop_bell:"_s, u":bell:"_s, u":crystal_ball:"_s, u":bomb:"_s, u":mouse_trap:"_s, u":locked:"_s,
        u":wand:"_s, u":camera_flash:"_s, u":splatter:"_s, u":electricity:"_s, u":lightning:"_s, u":zap:"_s,
        u":collision:"_s, u":burn:"_s, u":fire:"_s, u":lit:"_s, u":eyes:"_s, u":eye:"_s, u":biting_lip:"_s,
        u":nose:"_s, u":ear:"_s, u":hearing_aid:"_s, u":foot:"_s, u":leg:"_s, u":bicep:"_s, u":flex:"_s,
        u":muscle:"_s, u":strong:"_s, u":footprints:"_s, u":fingerprint:"_s, u":microbe:"_s, u":virus:"_s,
        u":jack_o_lantern:"_s
    };
    // "Zodíaco"
    QStringList zodiac {
        u":aries:"_s, u":taurus:"_s, u":gemini:"_s, u":cancer:"_s, u":leo:"_s, u":virgo:"_s, u":libra:"_s,
        u":scorpio:"_s, u":sagittarius:"_s, u":capricorn:"_s, u":aquarius:"_s, u":pisces:"_s, u":ophiuchus:"_s
    };
    // "Símbolos"
    QStringList symbols {
        u":exclamation_mark:"_s, u":exclamation:"_s, u":question_mark:"_s, u":question:"_s, u":interrobang:"_s,
        u":double_exclamation:"_s, u":cross_mark:"_s, u":x:"_s, u":sos:"_s, u":phone_off:"_s, u":radioactive:"_s,
        u":biohazard:"_s, u":warning:"_s, u":check_mark_green:"_s, u":check_mark:"_s, u":new:"_s, u":free:"_s,
        u":up:"_s, u":cool:"_s, u":litter:"_s, u":peace_symbol:"_s, u":yin_yang:"_s, u":infinity:"_s, u":plus:"_s,
        u":plus_sign:"_s, u":chequered_flag:"_s, u":triangular_flag:"_s, u":black_flag:"_s, u":white_flag:"_s
    };
    // "Bacteria"
    QStringList bacteria {
        u":bacteria:"_s, u":bacteria1:"_s, u":bacteria2:"_s
    };
    // "Pumuckl"
    QStringList pumuckl {
        u":pumuckl:"_s
    };
    // "Banderas"
    QStringList flags {
        u":spain:"_s, u":es:"_s, u":espana:"_s
    };
    // "Caras"
    QStringList faces {
        u":smile:"_s, u":grinning:"_s, u":joy:"_s, u":laughing:"_s, u":wink:"_s, u":blush:"_s, u":smiley:"_s,
        u":relaxed:"_s, u":smirk:"_s, u":heart_eyes:"_s, u":kissing_heart:"_s, u":kissing:"_s, u":flushed:"_s,
        u":relieved:"_s, u":stuck_out_tongue:"_s, u":sunglasses:"_s, u":sleeping:"_s, u":dizzy_face:"_s, u":cry:"_s,
        u":sob:"_s, u":rage:"_s, u":angry:"_s, u":neutral_face:"_s, u":innocent:"_s
    };
    // "Otros"
    QStringList others {
        u":fire:"_s, u":100:"_s, u":ok:"_s, u":x:"_s, u":o:"_s, u":white_check_mark:"_s, u":link:"_s,
        u":copyright:"_s, u":registered:"_s, u":tm:"_s
    };
    // Added to "Gestos" and "Corazones" without any test, after their lists.
    QStringList gesturesAppended {
        u":thumbsup:"_s, u":thumbsdown:"_s, u":ok_hand:"_s, u":wave:"_s, u":clap:"_s, u":pray:"_s, u":point_up:"_s,
        u":point_down:"_s, u":point_left:"_s, u":point_right:"_s, u":raised_hands:"_s, u":muscle:"_s, u":fist:"_s,
        u":v:"_s
    };
    // Several of these stand in `hearts` as well, such as :cupid: and :two_hearts:. Nothing tests
    // or records them, so "Corazones" holds such a code twice when the filtered list kept it, and
    // a reader of the category must not take its codes as unique.
    QStringList heartsAppended {
        u":heart:"_s, u":broken_heart:"_s, u":two_hearts:"_s, u":sparkling_heart:"_s, u":heartbeat:"_s,
        u":heartpulse:"_s, u":revolving_hearts:"_s, u":cupid:"_s, u":yellow_heart:"_s, u":green_heart:"_s,
        u":blue_heart:"_s, u":purple_heart:"_s
    };
};

// The lists are built on the first call and shared from then on. _buildEmojisByCategory picks the
// members one by one, so a list added to FixedLists shows up only once it is filtered and appended
// there too.
const FixedLists& fixedLists()
{
    static const FixedLists lists;
    return lists;
}

// Search keywords (lower case, "_" for spaces) and the shortcode each finds.
struct SearchAlias {
    // Matched as a substring after folding, so a part of it is enough: the query "fanta" finds the
    // keyword "fantasma".
    QString keyword;
    // Compared whole with the folded shortcode, colons included, so it must be spelled as the
    // catalogue lists it. For a plain ASCII code toLower and foldForSearch give the same text,
    // which keeps the two sides comparable.
    QString code;
};

// The size stands here and in the definition below, and both must change when a row is added: a
// row beyond the 48 does not compile, and a size above the number of rows leaves pairs of empty
// strings at the end. A keyword may have several rows, as "gato" has for :cat: and :cat_face:, and
// several keywords may lead to one code.
const std::array<SearchAlias, 48>& searchAliases()
{
    static const std::array<SearchAlias, 48> aliases { {
        { u"diablo"_s, u":imp_smile:"_s },
        { u"demonio"_s, u":imp_smile:"_s },
        { u"demon"_s, u":imp_smile:"_s },
        { u"devil"_s, u":imp_smile:"_s },
        { u"diablito"_s, u":imp_frown:"_s },
        { u"malvado"_s, u":imp_frown:"_s },
        { u"duende"_s, u":japanese_goblin:"_s },
        { u"grosero"_s, u":ogre:"_s },
        { u"calavera"_s, u":skull:"_s },
        { u"muerte"_s, u":skull:"_s },
        { u"death"_s, u":skull:"_s },
        { u"craneo"_s, u":skull_and_crossbones:"_s },
        { u"huesos"_s, u":skull_and_crossbones:"_s },
        { u"fantasma"_s, u":ghost:"_s },
        { u"calabaza"_s, u":jack_o_lantern:"_s },
        { u"gloamtide"_s, u":jack_o_lantern:"_s },
        { u"murcielago"_s, u":bat:"_s },
        { u"vampiro"_s, u":vampire:"_s },
        { u"zombie"_s, u":zombie:"_s },
        { u"bruja"_s, u":mage:"_s },
        { u"magia"_s, u":crystal_ball:"_s },
        { u"bola_magica"_s, u":crystal_ball:"_s },
        { u"escoba"_s, u":broom:"_s },
        { u"arana"_s, u":spider:"_s },
        { u"telarana"_s, u":spider:"_s },
        { u"buho"_s, u":owl:"_s },
        { u"casa_embrujada"_s, u":derelict_house:"_s },
        { u"lápida"_s, u":headstone:"_s },
        { u"lapida"_s, u":headstone:"_s },
        { u"disfraz"_s, u":disguise:"_s },
        { u"payaso"_s, u":clown:"_s },
        { u"sombrero_magico"_s, u":top_hat:"_s },
        { u"extraterrestre"_s, u":alien:"_s },
        { u"ovni"_s, u":alien:"_s },
        { u"monstruo"_s, u":alien_monster:"_s },
        { u"fuego"_s, u":fire:"_s },
        { u"amor"_s, u":red_heart:"_s },
        { u"corazon"_s, u":red_heart:"_s },
        { u"gato"_s, u":cat:"_s },
        { u"gato"_s, u":cat_face:"_s },
        { u"risa"_s, u":rofl:"_s },
        { u"jaja"_s, u":rofl:"_s },
        { u"llorar"_s, u":loudly_crying:"_s },
        { u"triste"_s, u":loudly_crying:"_s },
        { u"beso"_s, u":kissing_heart:"_s },
        { u"estrella"_s, u":star:"_s },
        { u"arriba"_s, u":thumbsup:"_s },
        { u"ok"_s, u":ok:"_s },
    } };
    return aliases;
}

// The seen sets shared by every filtering step of one catalogue build: a
// shortcode is kept once, judged by its lower-cased code and by its image's
// code points in both the "_" and the "-" spelling.
class SeenSets {
public:
    // Animated rows only; the value is tested in its "_" form.
    QStringList filterUnique(const QStringList& list)
    {
        // The result keeps the order and the spelling of the given list; the lower-cased form
        // serves the tests only.
        QStringList kept;
        const auto& animated = EmojiService::animatedEmojiMap();
        for (const QString& code : list) {
            const QString lower = code.toLower();
            const auto it = animated.constFind(lower);
            // A code without an animated row is dropped and not recorded, so a later
            // filterUniqueVisible call can still keep it when another table has an image for it.
            if (it == animated.constEnd() || _codes.contains(lower))
                continue;
            const QString value = it->toLower();
            // Catches two names for one picture. If :hundred: and :one_hundred: carry the same
            // value, the one listed first is kept and the other is dropped, although its code is
            // new.
            if (_values.contains(value))
                continue;
            // Recording at once, inside the loop, makes the tests work within one list as well as
            // between lists.
            _record(code, lower, value, kept);
        }
        return kept;
    }

    // Any row with an image of the three code tables; the value is tested in
    // both spellings.
    QStringList filterUniqueVisible(const QStringList& list)
    {
        QStringList kept;
        for (const QString& code : list) {
            const QString lower = code.toLower();
            // One value is judged per code, that of the first table that has it. A code with both
            // an animated and a fallback row is therefore tested by its animated value alone.
            const std::optional<QString> found = _value(lower);
            if (!found || _codes.contains(lower))
                continue;
            const QString value = found->toLower();
            // The tables join code points differently, "_" in the animated one and "-" in the
            // emoji map. If "2764_fe0f" was kept, a row valued "2764-fe0f" fails the first test,
            // because _record stored both spellings. The other way round, "2764_fe0f" fails the
            // second test once "2764-fe0f" was kept.
            if (_values.contains(value) || _values.contains(QString(value).replace(u'_', u'-')))
                continue;
            _record(code, lower, value, kept);
        }
        return kept;
    }

private:
    // An empty result means that none of the three tables has the code, and the caller then drops
    // it. The special table is not asked, so a shortcode found only there does not pass
    // filterUniqueVisible.
    static std::optional<QString> _value(const QString& lower)
    {
        // The order is a preference: an animated row wins over a still one, and the fallback table
        // comes last. The list holds pointers, so the tables are not copied for a lookup.
        for (const auto* table :
             { &EmojiService::animatedEmojiMap(), &EmojiService::emojiMap(), &EmojiService::fallbackEmojiMap() }) {
            if (const auto it = table->constFind(lower); it != table->constEnd())
                return *it;
        }
        return std::nullopt;
    }

    // Tests nothing itself: the caller must have checked both sets first. `lower` and `value` must
    // already be in lower case, since the sets compare exactly and a mixed-case entry would not be
    // found again.
    void _record(const QString& code, const QString& lower, const QString& value, QStringList& kept)
    {
        kept << code;
        _codes.insert(lower);
        _values.insert(value);
        // The replacement works on a copy. For a value without "_", such as "1f47b", both
        // spellings are equal and this insert changes nothing.
        _values.insert(QString(value).replace(u'_', u'-'));
    }

    // Lower-cased shortcodes of the rows kept so far. Dropped rows are not in it, so a code
    // refused by one filter stays open to the next.
    QSet<QString> _codes;
    // Lower-cased images of the rows kept so far, one or two spellings for each. This set is what
    // stops a picture from coming back under another shortcode.
    QSet<QString> _values;
};

} // namespace

// Rebuilds the groups from flat rows in one pass. In this table the key is the shortcode and the
// value is the category's name, not an image. Two rows of "Caras" followed by one of "Gente" give
// two groups, with two codes and one.
const QList<EmojiCategory>& EmojiService::fallbackEmojiCategories()
{
    // Initialised by the first caller, also when several threads arrive together; later calls
    // return a reference to the same list.
    static const QList<EmojiCategory> groups = [] {
        QList<EmojiCategory> out;
        for (const emoji_data::EmojiRow& row : emoji_data::fallbackEmojiCategoryRows()) {
            // The length is passed along because a string view need not end in a zero.
            const QString name = QString::fromUtf16(row.value.data(), qsizetype(row.value.size()));
            // Only the last group is compared, which relies on the rows of a category standing
            // together. A category split over two places in the table would give two groups of one
            // name, and the lookup in _buildEmojisByCategory would take just the first.
            if (out.isEmpty() || out.constLast().name != name)
                out.append(EmojiCategory { name, {} });
            // There is a last group by now: for the first row the check above has just added one.
            out.last().codes << QString::fromUtf16(row.key.data(), qsizetype(row.key.size()));
        }
        return out;
    }();
    return groups;
}

// Works in two phases over one SeenSets. First the fixed lists are filtered, in the order in which
// they may claim an emoji; then the categories are appended in the order of display, and the
// fallback groups take what is left. What one filtering call keeps is refused by the later ones,
// so moving a call moves emojis between categories.
QList<EmojiCategory> EmojiService::_buildEmojisByCategory()
{
    const FixedLists& fixed = fixedLists();
    // Finds a fallback group by its exact name, accents included. An unknown name gives an empty
    // list, so a misspelt one shows as missing emojis and not as an error.
    auto group = [](const QString& name) {
        for (const EmojiCategory& g : fallbackEmojiCategories())
            if (g.name == name)
                return g.codes;
        return QStringList {};
    };
    // Collected in table order, which is also the order in which the category shows what the
    // filter keeps.
    QStringList zarpiRows;
    for (const emoji_data::EmojiRow& row : emoji_data::animatedEmojiMapRows()) {
        const QString key = QString::fromUtf16(row.key.data(), qsizetype(row.key.size()));
        // The prefix has no closing colon, so it takes :zarpi: itself and any longer name that
        // begins the same way.
        if (key.startsWith(kZarpiPrefix))
            zarpiRows << key;
    }

    // Filtering order (not the display order): the order decides which
    // category keeps an emoji that several lists hold.
    SeenSets seen;
    // This list and the demons go first, and both accept still images. :ghost: is named by the
    // Gloamtide, demon and expressive lists: once it is kept here, the two later calls refuse it.
    const QStringList gloamtide = seen.filterUniqueVisible(fixed.gloamtide);
    // Runs before expressiveFaces, which also names :imp_smile:, :imp_frown: and :robot:. Filtered
    // in the other order, those with an animated row would leave the demons.
    const QStringList demons = seen.filterUniqueVisible(fixed.demons);
    // From here to newAnimated an animated row is required. A listed code that has only a still
    // image is left out of its fixed category, but it may come back through a fallback group
    // further down.
    const QStringList happyFaces = seen.filterUnique(fixed.happyFaces);
    const QStringList sadFaces = seen.filterUnique(fixed.sadFaces);
    const QStringList expressiveFaces = seen.filterUnique(fixed.expressiveFaces);
    const QStringList cats = seen.filterUnique(fixed.cats);
    const QStringList gestures = seen.filterUnique(fixed.gestures);
    const QStringList hearts = seen.filterUnique(fixed.hearts);
    const QStringList celebration = seen.filterUnique(fixed.celebration);
    const QStringList nature = seen.filterUnique(fixed.nature);
    // The list names :bat:, :owl: and :spider: too, but they stay in Gloamtide once that list has
    // kept them.
    const QStringList animals = seen.filterUnique(fixed.animals);
    const QStringList food = seen.filterUnique(fixed.food);
    const QStringList sports = seen.filterUnique(fixed.sports);
    const QStringList transport = seen.filterUnique(fixed.transport);
    const QStringList music = seen.filterUnique(fixed.music);
    // :crystal_ball: and :jack_o_lantern: are named here and in the Gloamtide list, which has the
    // first claim on them.
    const QStringList objects = seen.filterUnique(fixed.objects);
    const QStringList zodiac = seen.filterUnique(fixed.zodiac);
    const QStringList symbols = seen.filterUnique(fixed.symbols);
    const QStringList zarpi = seen.filterUnique(zarpiRows);
    const QStringList bacteria = seen.filterUnique(fixed.bacteria);
    const QStringList pumuckl = seen.filterUnique(fixed.pumuckl);
    const QStringList flags = seen.filterUnique(fixed.flags);
    // Filtered last of this block although it is shown third. It shares codes with the themed
    // lists, such as :broom: and :chains: with Gloamtide and :ogre: with the demons, and gets only
    // what they left. Filtered first, it would take those emojis away from them.
    const QStringList newAnimated = seen.filterUnique(fixed.newAnimated);

    // Display order; the groups of the fallback table are filtered as their
    // category is reached, after every fixed list.
    QList<EmojiCategory> out;
    // One slot for each append below. It is a capacity and not a limit, so a category more costs
    // at most a reallocation.
    out.reserve(29);
    // Categories are appended even when their list came out empty, so their number and order do
    // not depend on the tables. A reader must be ready for a category without codes.
    out.append({ kGloamtideName, gloamtide });
    out.append({ u"Caras Felices"_s, happyFaces });
    out.append({ u"Nuevos animados"_s, newAnimated });
    out.append({ u"Caras Tristes"_s, sadFaces });
    out.append({ u"Caras Expresivas"_s, expressiveFaces });
    out.append({ u"Demonios"_s, demons });
    out.append({ u"Gatos"_s, cats });
    // The appended codes neither pass through `seen` nor enter it. :wave: and :clap: stand in both
    // parts and can appear twice, and a fallback group below may still bring an appended code into
    // another category.
    out.append({ u"Gestos"_s, gestures + fixed.gesturesAppended });
    out.append({ u"Corazones"_s, hearts + fixed.heartsAppended });
    out.append({ u"Celebración"_s, celebration });
    out.append({ u"Naturaleza"_s, nature });
    // From this line on, the order of the appends also decides who keeps an emoji, because each
    // fallback group is filtered when its line runs. Swapping two lines that call
    // filterUniqueVisible can change their contents and not just their place.
    out.append({ u"Animales"_s, animals + seen.filterUniqueVisible(group(u"Animales"_s)) });
    out.append({ u"Comida"_s, food + seen.filterUniqueVisible(group(u"Comida"_s)) });
    out.append({ u"Deportes"_s, sports });
    out.append({ u"Transporte"_s, transport });
    out.append({ u"Música"_s, music });
    out.append({ u"Objetos"_s, objects + seen.filterUniqueVisible(group(u"Objetos"_s)) });
    out.append({ u"Zodíaco"_s, zodiac });
    // The name passed to `group` must match the table's, accent included; the fixed symbols come
    // first and the remaining ones of the fallback group follow.
    out.append({ u"Símbolos"_s, symbols + seen.filterUniqueVisible(group(u"Símbolos"_s)) });
    out.append({ kZarpiName, zarpi });
    out.append({ u"Bacteria"_s, bacteria });
    out.append({ u"Pumuckl"_s, pumuckl });
    out.append({ u"Banderas"_s, flags + seen.filterUniqueVisible(group(u"Banderas"_s)) });
    // This category and the next two have no fixed list: they consist of what their fallback
    // groups still hold after all the calls above.
    out.append({ u"Gente"_s, seen.filterUniqueVisible(group(u"Gente"_s)) });
    out.append({ u"Actividades"_s, seen.filterUniqueVisible(group(u"Actividades"_s)) });
    out.append({ u"Viajes y lugares"_s, seen.filterUniqueVisible(group(u"Viajes y lugares"_s)) });
    // The one fixed list that is filtered this late. It is joined to its fallback group first, so
    // repeats between the two drop out in the same pass. :smile: is refused here when "Caras
    // Felices" has kept it, while :sob:, which no other fixed list names, stays unless its image
    // was already seen.
    out.append({ u"Caras"_s, seen.filterUniqueVisible(fixed.faces + group(u"Caras"_s)) });
    // Not filtered: :fire: and :100: may stand here and in an earlier category, and a code is
    // listed even if the tables have no image for it.
    out.append({ u"Otros"_s, fixed.others });
    // A single code that passes no filter, so it is listed whatever the tables hold.
    out.append({ u"Especial"_s, { u":llorando:"_s } });
    return out;
}

// The first call pays for the whole build, and other threads that call meanwhile wait for it.
// Callers share one constant list, so a picker that needs its own order or selection must work on
// a copy.
const QList<EmojiCategory>& EmojiService::getEmojisByCategory()
{
    // The catalogue depends on the constant tables only: one build serves
    // every picker of the process.
    static const QList<EmojiCategory> catalogue = _buildEmojisByCategory();
    return catalogue;
}

// Brings text to a form in which case and accents do not count. "Lápida" decomposes so that its
// accent becomes U+0301 after a plain "a"; the mark is dropped and the rest folds to "lapida".
// Both sides of a comparison need this treatment, or an accented text would not meet its plain
// spelling.
QString EmojiService::foldForSearch(const QString& text)
{
    // ASCII text has no accents to take off, and for it lowering and case folding give the same
    // result, so the decomposition can be skipped. An empty text counts as ASCII and comes back
    // empty.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toLower();
    // Decomposed, the accents are marks of their own, left out.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    // Goes by UTF-16 units. The halves of a surrogate pair are not in the mark category, so an
    // emoji within the text comes through whole.
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    // Folding comes after the marks are gone: "Ñ" is "N" and a mark by then, and ends as "n".
    return out.toCaseFolded();
}

// Tries three ways in turn: an empty query, the query inside the shortcode, and the query inside a
// keyword that leads to this shortcode. For the code :ghost: the query "Fantas" fails the second
// and passes the third, through "fantasma".
bool EmojiService::matchesSearch(const QString& code, const QString& query)
{
    // The picker asks once per code with the same query: it is folded once.
    thread_local QString lastQuery;
    // The folded form of lastQuery. Both are kept per thread, so no lock is needed and searches in
    // different threads do not disturb each other; they must be set together, or a query would be
    // answered with the form of another.
    thread_local QString prepared;
    // The second half covers a first call with an empty query: a null QString equals an empty one,
    // so the comparison alone would see no change. While the query stays null the folding may run
    // again each time, which costs little on an empty text.
    if (query != lastQuery || (prepared.isNull() && lastQuery.isNull())) {
        lastQuery = query;
        // The colons go before the trim, so that spaces next to them are cut as well: ": Bat :"
        // becomes " Bat " and then "bat". Without its colon a query is not tied to the start of a
        // name, so ":cat" also finds :smiley_cat:.
        prepared = foldForSearch(QString(query).remove(u':').trimmed());
    }
    // Also true for a query of colons or spaces only. Someone who has typed just the ":" of a
    // shortcode still sees the whole catalogue.
    if (prepared.isEmpty())
        return true;
    // The code is folded like the query, so :piñata: becomes ":pinata:" and is found by "pinata"
    // and by "piñata".
    const QString lower = foldForSearch(code);
    if (lower.contains(prepared))
        return true;
    // The keywords folded once, beside their codes in lower case.
    static const QList<QPair<QString, QString>> folded = [] {
        // Keeps the order of the alias table. "lápida" and "lapida" become equal rows here, which
        // costs one more comparison and changes no result.
        QList<QPair<QString, QString>> out;
        for (const SearchAlias& alias : searchAliases())
            out.append({ foldForSearch(alias.keyword), alias.code.toLower() });
        return out;
    }();
    // The code has to be equal, while the keyword only has to contain the query. A code may have
    // several keywords, so a row that fails does not end the search: for :skull: the query "death"
    // fails on "calavera" and "muerte" and matches on the third.
    for (const auto& [keyword, aliasCode] : folded)
        if (aliasCode == lower && keyword.contains(prepared))
            return true;
    // Reached as well by codes that have no keyword at all: those are found by their own name
    // only.
    return false;
}

QString EmojiService::_stripVariationSelectors(const QString& text)
{
    // Removes U+FE0F wherever it stands, not only at the end: U+2764 U+FE0F becomes U+2764 alone.
    // Other invisible characters stay, among them U+FE0E and the joiner U+200D, so a joined
    // sequence remains one. The removal works on a copy and leaves `text` as it was.
    return QString(text).remove(QChar(0xFE0F));
}
