// kvctl lut spline: a LUT sampled from the natural spline through edit points,
// the way the LUT editor samples it, written to a file or standard output.
//
//   lut spline [--depth D] [--set NAME] [X,Y ...] -o FILE
#include "camctl.h"
#include "command.h"
#include "lut_files.h"
#include "output_file.h"
#include "lut_geometry.h"
#include "lut_model.h"
#include "property_values.h"
#include "spline_points_check.h"
#include "stored_sets.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

namespace kvctl {
namespace {

// The command line as parseArgs leaves it: depth and set stay empty unless given, points keeps
// each X,Y word unparsed and in order, and output stays empty until -o is seen.
struct SplineArgs {
    std::optional<int> depth;
    std::optional<std::string> set;
    std::vector<std::string> points;
    std::string output;
};

// Walks the words once. An option that takes a value consumes the next word whatever it is, so
// "--depth -o" takes "-o" as the depth and fails the range check. A repeated option keeps its last
// value. A word that starts with '-' but holds a comma, such as "-0.5,0", is kept as a point and
// not refused as an option. A lone "-" is kept as a point too.
int parseArgs(Args args, SplineArgs &a) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &w = args[i];
        if (w == "--depth" || w == "--set" || w == "-o") {
            if (i + 1 >= args.size()) return usageError("lut spline: " + w + " needs a value");
            const std::string &v = args[++i];
            if (w == "--depth") {
                auto d = parseInteger(v, 1, 15);
                if (!d) return usageError("lut spline: --depth must be 1..15, got \"" + v + "\"");
                a.depth = static_cast<int>(*d);
            } else if (w == "--set") {
                a.set = v;
            } else {
                a.output = v;
            }
        } else if (w.size() > 1 && w[0] == '-' && w.find(',') == std::string::npos) {
            return usageError("lut spline: unknown option " + w);
        } else {
            a.points.push_back(w);
        }
    }
    // These checks run after the loop, so the words may come in any order.
    if (a.output.empty()) return usageError("lut spline needs -o FILE (\"-o -\" for standard output)");
    // When neither a set nor points are given, lutSpline falls back to the default points.
    if (a.set && !a.points.empty()) return usageError("lut spline: give either --set NAME or points, not both");
    return kExitOk;
}

// The whole text must be one number. std::from_chars skips no whitespace and takes no leading '+',
// so " 0.5" and "+1" are refused, while "1e-3" is accepted. The double is narrowed to float.
std::optional<float> parseCoordinate(std::string_view text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<float>(v);
}

// The points of the command line, checked; an exit status.
int parsePoints(const std::vector<std::string> &texts, std::vector<kvlut::SplinePoint> &points) {
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string &t = texts[i];
        // The split is at the first comma, so "1,2,3" leaves "2,3" as the Y text, and that fails
        // to parse.
        size_t comma = t.find(',');
        std::optional<float> x, y;
        if (comma != std::string::npos) {
            x = parseCoordinate(std::string_view(t).substr(0, comma));
            y = parseCoordinate(std::string_view(t).substr(comma + 1));
        }
        // Points are counted from 1 in the message, so the third word is reported as point 3.
        if (!x || !y)
            return usageError("lut spline: point " + std::to_string(i + 1) + " \"" + t + "\" is not X,Y");
        points.push_back({*x, *y});
    }
    // The set is checked as a whole only once every point has parsed. A non-empty text from
    // checkSplinePoints is the reason it was refused.
    if (std::string bad = kvlut::checkSplinePoints(points); !bad.empty()) return usageError("lut spline: " + bad);
    return kExitOk;
}

// The depth: given, or the camera's; an exit status.
int lutDepth(const Session &session, const SplineArgs &a, int &depth) {
    // An explicit --depth wins, and then the camera is not queried at all.
    if (a.depth) {
        depth = *a.depth;
        return kExitOk;
    }
    if (session.camera == nullptr) return usageError("lut spline needs --depth D when no camera is given");
    CameraValue v{};
    int r = kvGetProperty(session.camera, "LUTFlags", &v);
    if (r != 0) return reportError("LUTFlags", r);
    // The LUTFlags integer is decoded into a geometry. A camera whose flags show no LUT is refused
    // as unsupported.
    kvlut::LUTGeometry g = kvlut::geometryFromFlags(v.value.u);
    if (!g.hasLUT()) return reportError("this camera has no LUT", KV_ERR_UNSUPPORTED);
    depth = g.depth;
    return kExitOk;
}

int lutSpline(Session &session, Args args) {
    SplineArgs a;
    // Arguments are checked before any settings file, output file or camera is touched.
    if (int s = parseArgs(args, a); s != kExitOk) return s;
    std::vector<kvlut::SplinePoint> points;
    if (a.set) {
        // The named set is read from the program's config file. Any error text from that read ends
        // the command with kExitFailed.
        std::string file = kvlut::programConfigPath();
        kvlut::StoredSet set = kvlut::readStoredSetFromFile(file, *a.set);
        if (!set.error.empty()) {
            std::fprintf(stderr, "kvctl: %s\n", set.error.c_str());
            return kExitFailed;
        }
        points = std::move(set.points);
    } else if (a.points.empty()) {
        // With neither a set nor points given, the default points are used.
        auto d = kvlut::defaultPoints();
        points.assign(d.begin(), d.end());
    } else if (int s = parsePoints(a.points, points); s != kExitOk) {
        return s;
    }
    // The output is opened before the depth is found, so a missing --depth without a camera is
    // reported only after the open has succeeded.
    auto out = OutputFile::open(a.output);
    if (!out) return kExitFailed;
    int depth = 0;
    if (int s = lutDepth(session, a, depth); s != kExitOk) return s;

    // There is one segment between each pair of neighbouring points: 4 points give 3 segments.
    // ComputeSpline fills them before SampleSpline reads them.
    std::vector<kvlut::SplineSegment> segments(points.size() - 1);
    kvlut::ComputeSpline(segments, points);
    // The LUT has 2^depth entries: depth 8 gives 256 bytes and depth 15 gives 32768.
    std::vector<uint8_t> lut(size_t{1} << depth);
    kvlut::SampleSpline(segments, points, lut);
    // Whether the output is hex or raw follows from the name given with -o; see writeLUTFile.
    return writeLUTFile(*out, lut);
}

// lutSplineCommands hands this table out, and allCommands appends it after the other LUT commands.
const Command commands[] = {
    {"lut spline", "[--depth D] [--set NAME] [X,Y ...] -o FILE",
     "sample a spline into a LUT file (.hex, raw, - for stdout)", false, lutSpline, true},
};

}  // namespace

std::span<const Command> lutSplineCommands() { return commands; }

}  // namespace kvctl
