#include "console/shell/pipe_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <mutex>

#include "protocol/byte_writer.h"

namespace quorvane::console {
namespace {

using namespace std::chrono_literals;

constexpr Milliseconds kTimeToFinish = 10s;
constexpr Milliseconds kTimeToStop = 1s;
constexpr size_t kLongestText = PIPE_BUF - sizeof(uint32_t);  // so a record is written whole or not at all

std::mutex pipe_mutex;
int trace_pipe = -1;

void SetTracePipe(int fd) {
    const std::scoped_lock lock(pipe_mutex);
    trace_pipe = fd;
}

void WriteRecord(int fd, std::string_view text) {
    ByteWriter record;
    record.U32(text.size());
    record.Append(AsBytes(text));
    [[maybe_unused]] const ssize_t written = write(fd, record.View().data(), record.View().size());
}

}  // namespace

PipeTrace::PipeTrace(const std::filesystem::path& program) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    read_end_.Reset(ends[0]);
    write_end_.Reset(ends[1]);
    fcntl(write_end_.Get(), F_SETFL, O_NONBLOCK);
    child_ = Process::Start(program, {std::to_string(STDIN_FILENO)}, {.input = read_end_.Get()});
    if (child_) SetTracePipe(write_end_.Get());
}

PipeTrace::~PipeTrace() {
    if (!child_) return;
    SetTracePipe(-1);
    WriteRecord(write_end_.Get(), {});
    write_end_.Reset();
    if (!child_->Wait(kTimeToFinish)) child_->Stop(kTimeToStop);
}

void WritePipeTrace(std::string_view text) {
    const std::scoped_lock lock(pipe_mutex);
    if (trace_pipe >= 0 && !text.empty()) WriteRecord(trace_pipe, text.substr(0, kLongestText));
}

}  // namespace quorvane::console
