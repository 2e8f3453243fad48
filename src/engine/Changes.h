#pragma once

namespace engine {

// Steps the current engine's count of changes to what a screen can show (Engine::changeCount): an
// object made, destroyed, marked for destruction, moved, renamed or switched on or off; a component
// added, destroyed or enabled; a scene loaded, unloaded or made active; a widget's value set through
// its setter. The game also writes plain widget fields (Text::text, Image::sprite, ...), which step
// nothing: a reader that skips unchanged screens compares those itself. Does nothing without an engine.
void NoteChange();

} // namespace engine
