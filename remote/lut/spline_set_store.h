// Named spline sets in the program's configuration store, under
// "/LUTSettings/<name>". A short-lived object: the editor makes one for each
// action on the sets, over its own point array.
#pragma once

#include "lut_model.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class wxConfigBase;

namespace kvremote {

class SplineSetStore {
public:
    // Over the program's configuration store (opened here, closed on destruction).
    SplineSetStore(int nPoints, std::span<kvlut::SplinePoint, kvlut::kMaxPoints> points);
    // Over a store the caller owns.
    SplineSetStore(wxConfigBase &config, int nPoints, std::span<kvlut::SplinePoint, kvlut::kMaxPoints> points);
    ~SplineSetStore();
    SplineSetStore(const SplineSetStore &) = delete;
    SplineSetStore &operator=(const SplineSetStore &) = delete;

    // Stores the points under `name`, overwriting a set of that name. A name
    // that cannot be stored ("(default)", empty, with a '/') is refused with a
    // logged error and false.
    bool Save(const std::string &name);
    // Replaces the points with those of set `name`. A set that is missing,
    // has another point count than this store's, or whose points are unfit for
    // a spline is refused: the points stay, an error is logged, false.
    bool Load(const std::string &name);
    // Deletes the set; whether the store deleted a group.
    bool Delete(const std::string &name);
    // "(default)" first, then the stored sets in the store's order.
    std::vector<std::string> ListSets();

    // The values a set is stored with: the curve type is always Spline.
    static constexpr int kStoredCurveType = 1;

private:
    std::unique_ptr<wxConfigBase> owned_;
    wxConfigBase &config_;
    int nPoints_;
    std::span<kvlut::SplinePoint, kvlut::kMaxPoints> points_;
};

// The editor's set selection: entry 0 ("(default)") restores the default
// points, any other entry loads the set `name` from `config` (the program's
// store when null). The spline is recomputed; false when the set was refused
// and the points stayed.
bool selectSplineSet(kvlut::LUTModel &model, int index, const std::string &name, wxConfigBase *config = nullptr);

}  // namespace kvremote
