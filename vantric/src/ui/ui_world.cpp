/*
 * Passes a named event to a world's documents in array order, skipping null entries and documents
 * without a callback.
 */
#include "ui/ui_world.h"

void ui_world_notify(ui_world_t* world, const char* event, const char* argument) {
  if (!world) return;
  for (u32 i = 0; i < world->document_count; ++i) {
    ui_document_t* document = world->documents[i];
    if (document && document->event) document->event(world, document, event, argument);
  }
}
