// The records of the tracker section: devices, plug-ins and targets.
#include <tervox/TrackerSettings.h>
