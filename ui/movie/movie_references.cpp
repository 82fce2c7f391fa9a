#include "ui/movie/movie_references.h"

#include <algorithm>
#include <vector>

#include "core/errors.h"

namespace tolvar {

namespace {

struct Live {
    void* reference;
    ReferenceKind kind;
    qt::Movie movie;
};

// Few at a time: an image holds the tracks and containers of the movie it
// builds.
std::vector<Live>& live() {
    static std::vector<Live> references;
    return references;
}

}  // namespace

Value hand_out_reference(void* reference, ReferenceKind kind, qt::Movie movie) {
    if (!reference) return make_plain_pointer(nullptr);
    Value v = make_plain_pointer(reference);
    forget_reference(reference);
    live().push_back(Live{reference, kind, movie});
    return v;
}

void* live_reference(Value v, ReferenceKind kind) {
    if (tag_of(v) != T_POINTER || pointer_kind(v) != PK_POINTER) raise_error(ERR_TYPE, v);
    void* reference = cell_data_pointer<void>(v);
    for (const Live& l : live()) {
        if (l.reference == reference && l.kind == kind && reference) return reference;
    }
    raise_error(ERR_TYPE, v);
}

qt::Movie reference_movie(void* reference) {
    for (const Live& l : live()) {
        if (l.reference == reference) return l.movie;
    }
    return nullptr;
}

void forget_reference(void* reference) {
    auto& all = live();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Live& l) { return l.reference == reference; }), all.end());
}

void forget_movie_references(qt::Movie movie) {
    if (!movie) return;
    auto& all = live();
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Live& l) { return l.movie == movie; }), all.end());
}

void forget_all_references() { live().clear(); }

}  // namespace tolvar
