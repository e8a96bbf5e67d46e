// Stand-ins for the front-end screens, overlays and their builders not built
// yet: none of them draws or changes anything a player could see.
#include "menus/menus.h"

void online_player_list_update() {}
void online_shutdown_notice_update() {}

void online_player_list_init() {}
void online_notice_init() {}

void online_shutdown_notice_close() {}

void pause_menu_hide_keep_paused() {}

