/*
 * Resolves JACK's entry points at run time and hands out one shared table of function pointers.
 * The first call to get() runs load(), which opens the library, looks up each function by name and
 * keeps the table only when no lookup failed. The outcome is held for the rest of the process, a
 * failure included, so a JACK installed meanwhile is found only after a restart. Callers therefore
 * test the table for null once and need no test for a single pointer.
 */
#include "standalone/JackLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <type_traits>

namespace pl
{
namespace
{

std::unique_ptr<JackLibrary> load()
{
    void* handle = dlopen("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) handle = dlopen("libjack.so", RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;

    auto lib = std::make_unique<JackLibrary>();
    bool complete = true;
    // One failed lookup leaves complete false for good, though the remaining names are still
    // looked up. The cast takes its type from the member passed in, so each pointer gets the
    // signature declared in the JACK headers.
    const auto bind = [&](auto& fn, const char* name)
    {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
        complete = complete && fn != nullptr;
    };
    bind(lib->client_open, "jack_client_open");
    bind(lib->client_close, "jack_client_close");
    bind(lib->get_client_name, "jack_get_client_name");
    bind(lib->activate, "jack_activate");
    bind(lib->deactivate, "jack_deactivate");
    bind(lib->get_buffer_size, "jack_get_buffer_size");
    bind(lib->get_sample_rate, "jack_get_sample_rate");
    bind(lib->set_process_callback, "jack_set_process_callback");
    bind(lib->set_xrun_callback, "jack_set_xrun_callback");
    bind(lib->set_port_connect_callback, "jack_set_port_connect_callback");
    bind(lib->on_info_shutdown, "jack_on_info_shutdown");
    bind(lib->set_error_function, "jack_set_error_function");
    bind(lib->set_info_function, "jack_set_info_function");
    bind(lib->port_register, "jack_port_register");
    bind(lib->port_name, "jack_port_name");
    bind(lib->port_connected, "jack_port_connected");
    bind(lib->port_get_buffer, "jack_port_get_buffer");
    bind(lib->port_get_latency_range, "jack_port_get_latency_range");
    bind(lib->get_ports, "jack_get_ports");
    bind(lib->connect, "jack_connect");
    bind(lib->free, "jack_free");
    bind(lib->midi_get_event_count, "jack_midi_get_event_count");
    bind(lib->midi_event_get, "jack_midi_event_get");
    // The program writes no log: the library's messages (a missing server
    // among them, at every scan) go nowhere.
    if (complete)
    {
        lib->set_error_function([](const char*) {});
        lib->set_info_function([](const char*) {});
    }
    // The handle stays open for the process's life: the framework's own
    // JACK code may hold the same library.
    return complete ? std::move(lib) : nullptr;
}

} // namespace

const JackLibrary* JackLibrary::get()
{
    // Initialisation of a local static is thread-safe, so callers racing here still load the
    // library once.
    static const auto library = load();
    return library.get();
}

} // namespace pl
