/*
 * Runs a program's session, turns the way it ends into an exit status, and takes the folder lock
 * the session works under. A FolderBusy rethrown by lock_company_folder inside the session ends up
 * in the first handler; std::exception stands last so that the specific handlers are tried first.
 */
#include "shared/program_run.hpp"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/files.hpp"
#include "platform/safe_files.hpp"

namespace shared {

int run_on_standard_channel(std::string_view program, const std::function<void(channel::Channel&)>& session) {
    const std::string name(program);
    channel::StdioTransport transport;
    channel::Channel ch(transport);
    platform::treat_file_size_limit_as_write_error();
    try {
        session(ch);
        return 0;
    } catch (const platform::FolderBusy& e) {
        std::fprintf(stderr, "%s: this company folder is %s: not started\n", name.c_str(), e.what());
        // Nothing is sent here: lock_company_folder has already shown its message and called stop.
        return 4;
    } catch (const channel::ChannelClosed& e) {
        std::fprintf(stderr, "%s: stopped: %s\n", name.c_str(), e.what());
        // The screen manager is gone, so there is no screen left to finish.
        return 3;
    } catch (const platform::FileError& e) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
        channel::finish_if_open(ch);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: stopped on an internal error: %s\n", name.c_str(), e.what());
        channel::finish_if_open(ch);
        return 1;
    }
}

void lock_company_folder(std::optional<platform::FolderLock>& lock, std::string_view company_file,
                         std::string_view program, channel::Channel& ch, const std::function<void()>& stop) {
    const std::filesystem::path folder = platform::folder_of(company_file);
    try {
        lock.emplace(folder, program);
    } catch (const platform::FolderBusy& e) {
        ch.send("MESSAGE,This company folder is " + std::string(e.what()) + ": " + std::string(program) + " stops");
        stop();
        throw;
    }
    // This waits for the lock because a temporary file could otherwise belong to another program's
    // save in progress.
    platform::remove_stale_temporaries(folder);
}

}  // namespace shared
