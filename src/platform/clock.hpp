// The system clock, as the reports print it: local date and time to the minute.
#pragma once

namespace platform {

struct LocalTime {
    int year = 2000;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
};

LocalTime local_time_now();

}  // namespace platform
