// Stand-ins for the front-end screens, overlays and their builders not built
// yet: none of them draws or changes anything a player could see.
#include "menus/menus.h"

online_menu_state_t s_online_menu;

void online_menu_update() {}

void online_player_list_update() {}
void online_shutdown_notice_update() {}

void online_player_list_init() {}
void online_notice_init() {}

void online_menu_init() {}

void online_menu_refresh_texts() {}

void online_shutdown_notice_close() {}
void online_menu_show_error(i32 code) { (void)code; }

void online_menu_close() {}
void online_menu_document_create() {}
void pause_menu_hide_keep_paused() {}

