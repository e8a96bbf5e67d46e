/*
 * Both functions discard their arguments and do nothing else.
 */
#include "shell/app_net.h"

#include "shell/app.h"

void app_net_init(app_record_t* app) { (void)app; }

void app_net_step(app_record_t* app, f32 dt) { (void)app, (void)dt; }
