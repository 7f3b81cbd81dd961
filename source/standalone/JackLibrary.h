#pragma once

// The JACK client library, loaded when it is first asked for, as the
// framework loads it: the application starts and plays through ALSA on a
// machine without JACK, and a link to libjack would make JACK a requirement
// of every install. Only the calls the stand-alone's JACK device makes.

#include <jack/jack.h>
#include <jack/midiport.h>

namespace pl
{

struct JackLibrary
{
    // The library, or null when it is not installed or lacks a call.
    static const JackLibrary* get();

    decltype(&::jack_client_open) client_open;
    decltype(&::jack_client_close) client_close;
    decltype(&::jack_get_client_name) get_client_name;
    decltype(&::jack_activate) activate;
    decltype(&::jack_deactivate) deactivate;
    decltype(&::jack_get_buffer_size) get_buffer_size;
    decltype(&::jack_get_sample_rate) get_sample_rate;
    decltype(&::jack_set_process_callback) set_process_callback;
    decltype(&::jack_set_xrun_callback) set_xrun_callback;
    decltype(&::jack_set_port_connect_callback) set_port_connect_callback;
    decltype(&::jack_on_info_shutdown) on_info_shutdown;
    decltype(&::jack_set_error_function) set_error_function;
    decltype(&::jack_set_info_function) set_info_function;
    decltype(&::jack_port_register) port_register;
    decltype(&::jack_port_name) port_name;
    decltype(&::jack_port_connected) port_connected;
    decltype(&::jack_port_get_buffer) port_get_buffer;
    decltype(&::jack_port_get_latency_range) port_get_latency_range;
    decltype(&::jack_get_ports) get_ports;
    decltype(&::jack_connect) connect;
    decltype(&::jack_free) free;
    decltype(&::jack_midi_get_event_count) midi_get_event_count;
    decltype(&::jack_midi_event_get) midi_event_get;
};

} // namespace pl
