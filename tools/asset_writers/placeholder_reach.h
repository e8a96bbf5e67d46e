// How far the placeholder figures strike. Grells line up 45 px from the hero
// they fight (their attack distance); a "hit" region starts 4 px ahead of a
// figure's feet and a body is 6 px wide on either side of them, so a region
// 42 px wide reaches a body 52 px away, past that line-up. The heroes' blows
// take the same reach, so a hero standing where a grell lines up strikes it
// and a standing combo goes on striking a victim that each blow pushes back.
#pragma once

const int k_grell_line_up = 45;
const int k_line_up_hit_width = k_grell_line_up - 3;
