# The own-profile menu and its dialogs.
# Without a window, against a scripted server: the entries, what each does,
# the nick, favourites and avatar decisions, the photo's type.
wl_add_test(tst_profile_menu_state SOURCES tst_profile_menu_state.cpp ../chat/chat_area_fixture.h)
# The photo upload against the network's web API on a local HTTPS server.
wl_add_test(tst_profile_menu_upload SOURCES tst_profile_menu_upload.cpp ../../providers/scope_fixture.h)
# The menu and its dialogs drawn from the real QML, in a dark and a brand theme.
wl_add_window_test(tst_profile_menu_screens SOURCES tst_profile_menu_screens.cpp LIBS Qt6::Quick TIMEOUT 60)
# The real window against InspIRCd and a second person: the header's avatar
# opens the menu, the nick change, "Ver perfil" and "Mensaje Privado".
wl_add_window_test(tst_profile_menu_flow SOURCES tst_profile_menu_flow.cpp TIMEOUT 60)
