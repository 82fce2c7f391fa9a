// The obj-movie methods of atom containers and sprite samples, which work
// on the containers and media they are given, never on self: containers
// made and disposed, children removed, a sprite's properties set in its
// container (location, visible, layer, image index; each an atom of the
// root, id 1, its data big-endian), sprites added to a sample container,
// and sample containers added to a sprite media.
//
// The setters and qt-remove-children answer QuickTime's code (a failed
// setter leaves the sprite's container empty); disposing raises error
// 62; the sample methods raise error 36 with the code, and -50 for a
// sprite id the sample has already.
#pragma once

#include "core/value.h"

namespace tolvar {

Value m_qt_new_atom_container();
Value m_qt_remove_children(Value container, Value atom);
Value m_qt_dispose_atom_container(Value container);
Value m_set_sprite_location(Value container, Value point);
Value m_set_sprite_visible(Value container, Value flag);
Value m_set_sprite_layer(Value container, Value layer);
Value m_set_sprite_image_index(Value container, Value index);
Value m_add_sprite_to_sample(Value sample, Value sprite, Value sprite_id);
Value m_add_sprite_sample_to_media(Value media, Value sample, Value duration, Value key_frame);

}  // namespace tolvar
