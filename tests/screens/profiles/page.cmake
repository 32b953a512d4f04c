# The profile page and its settings sheet.
# Without a window: the rules, the WHOIS wait, the help requests, the stored switches.
wl_add_test(tst_user_profile_state SOURCES tst_user_profile_state.cpp ../chat/chat_area_fixture.h)
# Against InspIRCd: another client's profile, and a nick that is not there.
wl_add_test(tst_user_profile_inspircd SOURCES tst_user_profile_inspircd.cpp LABELS service)
# What a person sees, in a real X window.
wl_add_window_test(tst_user_profile_screens SOURCES tst_user_profile_screens.cpp LIBS wl_shot_case TIMEOUT 60)
