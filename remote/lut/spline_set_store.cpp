/*
 * Saves, loads, deletes and lists named spline sets in a wxConfigBase store, working on a span of
 * points that the caller owns. Save and ListSets move the store's current path into a group and
 * set it back to the root, and the destructor resets it too, so a shared store is left at "/".
 * Save writes the point count, the curve type and one x and one y key per point. Load reads
 * through kvlut::readStoredSet with a lookup built on full key paths, then checks the point count
 * against this store's. selectSplineSet builds a short-lived store for one editor selection and
 * recomputes the spline.
 */
#include "spline_set_store.h"

#include "config_store.h"
#include "log.h"
#include "stored_sets.h"

#include <wx/confbase.h>

namespace kvremote {

namespace {

// Conversions between UTF-8 std::string and wxString, used for every name, path and value that
// passes to or from the store.
wxString wx(const std::string &s) { return wxString::FromUTF8(s.c_str()); }
std::string utf8(const wxString &s) { return std::string(s.utf8_str()); }

}  // namespace

// Owning form: openConfig's store is held in owned_ and config_ refers to it. owned_ is declared
// before config_, so it is set before config_ binds to it.
SplineSetStore::SplineSetStore(int nPoints, std::span<kvlut::SplinePoint, kvlut::kMaxPoints> points)
    : owned_(openConfig()), config_(*owned_), nPoints_(nPoints), points_(points) {}

// Borrowing form: owned_ stays empty, so destruction only resets the path and does not close the
// caller's store.
SplineSetStore::SplineSetStore(wxConfigBase &config, int nPoints,
                               std::span<kvlut::SplinePoint, kvlut::kMaxPoints> points)
    : config_(config), nPoints_(nPoints), points_(points) {}

// Leaves the store at the root path for whoever uses it next, whichever constructor built this
// object.
SplineSetStore::~SplineSetStore() { config_.SetPath("/"); }

bool SplineSetStore::Save(const std::string &name) {
    // checkSetName returns the reason a name cannot be stored, and an empty string when it can;
    // that reason is logged as it is.
    if (std::string bad = kvlut::checkSetName(name); !bad.empty()) {
        logError(bad);
        return false;
    }
    // The set's group becomes the current path, so the keys below are written relative to it.
    config_.SetPath(wx(kvlut::setGroupPath(name)));
    config_.Write("nPoints", static_cast<long>(nPoints_));
    config_.Write("curveType", static_cast<long>(kStoredCurveType));
    // A relative path: the point keys go into a "points" subgroup of the set's group.
    config_.SetPath("points");
    // Written as text in the C locale with the shortest form that reads back
    // to the same float, so a set comes back exactly as it was saved.
    for (int i = 0; i < nPoints_; ++i) {
        // Only the first nPoints_ entries of the fixed-size span are written; with nPoints_ 3 the
        // keys are x0..x2 and y0..y2.
        const kvlut::SplinePoint &p = points_[static_cast<size_t>(i)];
        config_.Write(wxString::Format("x%d", i), wx(kvlut::formatStoredFloat(p.x)));
        config_.Write(wxString::Format("y%d", i), wx(kvlut::formatStoredFloat(p.y)));
    }
    config_.SetPath("/");
    // The group is already written to the store's memory; the result only says whether the flush
    // to its backing succeeded.
    return config_.Flush();
}

bool SplineSetStore::Load(const std::string &name) {
    // The reader gets a lookup rather than the store: each key is read by its full group path, and
    // a missing key comes back as nullopt for readStoredSet to report.
    kvlut::StoredSet set = kvlut::readStoredSet(
        [this](const std::string &group, const std::string &key) -> std::optional<std::string> {
            wxString value;
            if (!config_.Read(wx(group + "/" + key), &value)) return std::nullopt;
            return utf8(value);
        },
        name);
    // Reset to the root after reading, as Save and ListSets do.
    config_.SetPath("/");
    // A set that read without error may still hold another number of points than the editor's, and
    // it is refused here rather than copied. For example, 5 stored points against an editor of 7
    // give "... has 5 points; the editor works with 7".
    if (set.error.empty() && static_cast<int>(set.points.size()) != nPoints_)
        set.error = "spline set \"" + name + "\" has " + std::to_string(set.points.size()) +
                    " points; the editor works with " + std::to_string(nPoints_);
    if (!set.error.empty()) {
        logError(set.error);
        return false;
    }
    // The span is overwritten only on success, so a refused set leaves the editor's points
    // untouched; the count check makes the copy fill exactly nPoints_ entries.
    std::copy(set.points.begin(), set.points.end(), points_.begin());
    return true;
}

bool SplineSetStore::Delete(const std::string &name) {
    // An unstorable name is refused here without a log entry, unlike in Save.
    if (!kvlut::checkSetName(name).empty()) return false;
    // The result is DeleteGroup's; the flush result does not affect it.
    bool deleted = config_.DeleteGroup(wx(kvlut::setGroupPath(name)));
    config_.Flush();
    return deleted;
}

std::vector<std::string> SplineSetStore::ListSets() {
    // The default entry is listed first although it is never stored, and a stored group of that
    // name is skipped so it does not appear twice.
    std::vector<std::string> names{kvlut::kDefaultSetName};
    // Groups are enumerated relative to the current path, so the sets group becomes the current
    // path.
    config_.SetPath(kvlut::kSetsGroup);
    wxString group;
    long cookie = 0;
    // The cookie carries the enumeration position from GetFirstGroup to GetNextGroup; the loop
    // ends when either returns false.
    for (bool more = config_.GetFirstGroup(group, cookie); more; more = config_.GetNextGroup(group, cookie)) {
        std::string n = utf8(group);
        if (n != kvlut::kDefaultSetName) names.push_back(n);
    }
    config_.SetPath("/");
    return names;
}

bool selectSplineSet(kvlut::LUTModel &model, int index, const std::string &name, wxConfigBase *config) {
    bool loaded = true;
    // Index 0 or a negative one restores the default points without opening any store, and always
    // counts as loaded.
    if (index <= 0) {
        model.SetDefaultPoints();
    } else if (config != nullptr) {
        // A temporary store over the model's own point array, so Load writes straight into the
        // model's points.
        loaded = SplineSetStore(*config, model.pointCount(), model.pointArray()).Load(name);
    } else {
        loaded = SplineSetStore(model.pointCount(), model.pointArray()).Load(name);
    }
    // Recomputed in every case, including after a refused load, so the spline matches whatever
    // points the model now holds.
    model.ComputeSpline();
    return loaded;
}

}  // namespace kvremote
