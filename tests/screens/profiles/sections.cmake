# The own-profile sections of the profile page.
# Without a window, against a scripted server: the away switch and dialog,
# the change-nick rules, the personal profile, the song share.
wl_add_test(tst_profile_sections_state SOURCES tst_profile_sections_state.cpp ../chat/chat_area_fixture.h)
# Against InspIRCd with a second client: the away text in the other's
# WHOIS, a confirmed nick change, a shared song as one message.
wl_add_test(tst_profile_sections_inspircd SOURCES tst_profile_sections_inspircd.cpp LABELS service)
# What a person sees, in a real X window, with the pictures of each state.
wl_add_window_test(tst_profile_sections_screens SOURCES tst_profile_sections_screens.cpp LIBS wl_shot_case TIMEOUT 60)
