// The state dump of a simulated 640-family microcontroller.
#include "json_writer.h"
#include "pic640.h"

namespace kvsim {

// Holds the mutex across the whole dump, so all arrays come from one moment; "commands" gives only
// the number of logged lines, not their text.
void Pic640::writeState(std::ostream &out) const {
    std::lock_guard lock(mutex_);
    out << '{';
    json::key(out, "family", true);
    out << 640;
    json::key(out, "type");
    out << typeCode_;
    json::key(out, "sensor");
    json::array(out, sensor_);
    json::key(out, "settings");
    json::array(out, settings_);
    json::key(out, "eeprom");
    json::array(out, eeprom_);
    json::key(out, "commands");
    out << log_.size();
    out << "}\n";
}

}  // namespace kvsim
