#include "ui/movie/sprite_atoms.h"

#include "core/errors.h"
#include "graphics/geometry.h"
#include "system/file_errors.h"
#include "ui/movie/movie_files.h"
#include "ui/movie/movie_references.h"
#include "ui/movie/qt_byte_order.h"
#include "ui/movie/quicktime.h"

namespace tolvar {

namespace {

constexpr size_t SAMPLE_DESCRIPTION_SIZE = 28;

// The property's atom replaced, or made at the root with id 1; on failure
// the container is left empty. The code, as an integer.
Value set_property(qt::QTAtomContainer container, qt::QTAtomType type, void* data, int32_t size) {
    qt::QTAtom atom = quicktime.qt_find_child_by_index(container, 0, type, 1, nullptr);
    qt::OSErr e = atom == 0 ? quicktime.qt_insert_child(container, 0, type, 1, 0, size, data, nullptr)
                            : quicktime.qt_set_atom_data(container, atom, size, data);
    if (e != 0) quicktime.qt_remove_children(container, 0);
    return make_fixnum(e);
}

Value set_short_property(Value container, qt::QTAtomType type, int16_t value) {
    qt::QTAtomContainer c = live_container(container);
    uint16_t big = swap16(static_cast<uint16_t>(value));
    return set_property(c, type, &big, sizeof big);
}

}  // namespace

Value m_qt_new_atom_container() {
    qt::QTAtomContainer container = nullptr;
    quicktime.qt_new_atom_container(&container);
    return hand_out_reference(container, ReferenceKind::container, nullptr);
}

Value m_qt_remove_children(Value container, Value atom) {
    qt::QTAtomContainer c = live_container(container);
    return make_fixnum(quicktime.qt_remove_children(c, value_to_long(atom)));
}

Value m_qt_dispose_atom_container(Value container) {
    qt::QTAtomContainer c = live_container(container);
    qt::OSErr e = quicktime.qt_dispose_atom_container(c);
    if (e == 0) forget_reference(c);
    check_qt_error(e);
    return no_value;
}

Value m_set_sprite_location(Value container, Value point) {
    qt::QTAtomContainer c = live_container(container);
    POINT p = point_from_value(point);
    qt::MatrixRecord matrix{};
    quicktime.set_identity_matrix(&matrix);
    matrix.matrix[2][0] = static_cast<qt::Fixed>(static_cast<uint32_t>(p.x) << 16);
    matrix.matrix[2][1] = static_cast<qt::Fixed>(static_cast<uint32_t>(p.y) << 16);
    qt_swap_matrix(&matrix);
    return set_property(c, qt::SPRITE_PROPERTY_MATRIX, &matrix, sizeof matrix);
}

Value m_set_sprite_visible(Value container, Value flag) {
    return set_short_property(container, qt::SPRITE_PROPERTY_VISIBLE, is_true_value(flag) ? 1 : 0);
}

Value m_set_sprite_layer(Value container, Value layer) {
    return set_short_property(container, qt::SPRITE_PROPERTY_LAYER, low16(layer));
}

Value m_set_sprite_image_index(Value container, Value index) {
    return set_short_property(container, qt::SPRITE_PROPERTY_IMAGE_INDEX, low16(index));
}

Value m_add_sprite_to_sample(Value sample, Value sprite, Value sprite_id) {
    qt::QTAtomContainer s = live_container(sample);
    qt::QTAtomContainer properties = live_container(sprite);
    qt::QTAtomID id = value_to_long(sprite_id);
    if (quicktime.qt_find_child_by_id(s, 0, qt::SPRITE_ATOM, id, nullptr) != 0) {
        raise_error(ERR_FILE_SYSTEM, make_fixnum(qt::PARAMETER_ERROR));
    }
    qt::QTAtom atom = 0;
    raise_os_file_error(nil, quicktime.qt_insert_child(s, 0, qt::SPRITE_ATOM, id, 0, 0, nullptr, &atom));
    raise_os_file_error(nil, quicktime.qt_insert_children(s, atom, properties));
    return no_value;
}

// The description is disposed before a failure is raised.
Value m_add_sprite_sample_to_media(Value media, Value sample, Value duration, Value key_frame) {
    qt::Media m = live_media(media);
    qt::QTAtomContainer s = live_container(sample);
    int32_t time = value_to_long(duration);
    int16_t flags = is_true_value(key_frame) ? 0 : qt::MEDIA_SAMPLE_NOT_SYNC;
    qt::SampleDescriptionHandle description = quicktime.new_handle_clear(SAMPLE_DESCRIPTION_SIZE);
    qt::OSErr e = quicktime.mem_error();
    if (e != 0 || !description) {
        if (description) quicktime.dispose_handle(description);
        raise_os_file_error(nil, e ? e : qt::MEMORY_FULL);
    }
    e = quicktime.add_media_sample(m, s, 0, static_cast<uint32_t>(quicktime.get_handle_size(s)), time, description, 1,
                                   flags, nullptr);
    quicktime.dispose_handle(description);
    raise_os_file_error(nil, e);
    return no_value;
}

}  // namespace tolvar
