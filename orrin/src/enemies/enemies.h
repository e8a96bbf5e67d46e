// The enemies as the brawler world step calls them.
#pragma once

void enemies_update();
void enemies_post_update();
