#include "WavFileOutput.h"

#include "files/DescriptorStream.h"
#include "files/ToolFiles.h"
#include "patches/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace pl::render
{
namespace
{
constexpr const char* kBufferFolderPrefix = "pumicelight-render";
} // namespace

WavFileOutput::WavFileOutput(std::optional<juce::File> targetFile, double sampleRate, int numChannels,
                             int bitsPerSample)
    : target(std::move(targetFile)), rate(sampleRate), channels(numChannels), bits(bitsPerSample)
{
    if (target.has_value())
    {
        // A name nobody else has, made afresh: an unrelated file that happens
        // to be called "<name>.tmp" is never written through or removed.
        if (!tools::checkOutputFile(*target, errorText)) return;
        const int fd = tools::createTemporarySibling(*target, temp, errorText);
        if (fd >= 0) open(fd);
        return;
    }
    buffering = std::make_unique<PrivateTempFolder>(kBufferFolderPrefix);
    if (!buffering->exists())
    {
        fail("cannot make a temporary folder: " + juce::String::fromUTF8(std::strerror(errno)));
        return;
    }
    temp = buffering->get().getChildFile("render.wav");
    open(::open(temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
}

juce::String WavFileOutput::targetName() const
{
    return target.has_value() ? target->getFullPathName() : juce::String("standard output");
}

bool WavFileOutput::fail(const juce::String& reason)
{
    failed = true;
    errorText = "cannot write " + targetName() + ": " + reason;
    return false;
}

bool WavFileOutput::open(int fd)
{
    if (fd < 0) return fail(juce::String::fromUTF8(std::strerror(errno)).toLowerCase());
    auto owned = std::make_unique<tools::DescriptorStream>(fd);
    stream = owned.get();
    writer.reset(
        juce::WavAudioFormat().createWriterFor(owned.get(), rate, (unsigned int)channels, bits, {}, 0));
    if (writer == nullptr)
    {
        stream = nullptr;
        return fail("the WAV header could not be written");
    }
    owned.release(); // the writer owns it now
    return true;
}

WavFileOutput::~WavFileOutput()
{
    writer.reset();
    if (!committed && temp != juce::File()) temp.deleteFile();
}

bool WavFileOutput::write(const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    if (writer == nullptr || failed) return false;
    const bool ok = bits == 16 ? writeDithered16(buffer, start, numSamples)
                               : writer->writeFromAudioSampleBuffer(buffer, start, numSamples);
    if (!ok) return fail(stream->failure().isNotEmpty() ? stream->failure() : juce::String("write failed"));
    written += numSamples;
    return true;
}

bool WavFileOutput::writeDithered16(const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    // The framework's float-to-integer path truncates towards minus
    // infinity, which biases every sample by half a step; here each sample
    // is rounded to the nearest 16-bit step after triangular dither (the
    // difference of two uniform draws, one step peak), and handed over
    // left-justified in 32 bits as the writer expects.
    constexpr double steps = 32768.0;
    const int numChannels = buffer.getNumChannels();
    ditherScratch.resize((size_t)(numChannels * numSamples));
    std::vector<const int*> channelsOut((size_t)numChannels + 1, nullptr);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* in = buffer.getReadPointer(ch, start);
        int* out = ditherScratch.data() + (size_t)(ch * numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const double noise = (double)ditherNoise.uniform() - (double)ditherNoise.uniform();
            const double level = std::round((double)in[i] * steps + noise);
            out[i] = (int)std::clamp(level, -steps, steps - 1.0) * 65536;
        }
        channelsOut[(size_t)ch] = out;
    }
    return writer->write(channelsOut.data(), numSamples);
}

bool WavFileOutput::commit()
{
    if (writer == nullptr || failed || committed) return false;
    // The writer's last header goes out as it is destroyed, where a failure
    // goes unreported: the stream's own record and the finished file tell.
    const auto reason = [this] { return stream->failure(); };
    writer->flush();
    if (reason().isNotEmpty()) return fail(reason());
    writer.reset(); // writes the final header and closes the file
    stream = nullptr;
    if (!finishedFileIsComplete()) return fail("the file came out short (is the disk full?)");

    if (!target.has_value()) return committed = copyToStandardOutput();

    // One rename replaces an old file atomically; the framework's move
    // deletes the target first, which would lose it if the rename then failed.
    std::error_code error;
    std::filesystem::rename(toPath(temp), toPath(*target), error);
    if (error) return fail(juce::String(error.message()).toLowerCase());
    return committed = true;
}

bool WavFileOutput::copyToStandardOutput()
{
    juce::FileInputStream in(temp);
    if (!in.openedOk()) return fail("the buffered file could not be read back");
    std::vector<char> chunk(1 << 16);
    for (;;)
    {
        const int n = in.read(chunk.data(), (int)chunk.size());
        if (n <= 0) break;
        for (int done = 0; done < n;)
        {
            const auto w = ::write(STDOUT_FILENO, chunk.data() + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                return fail(juce::String::fromUTF8(std::strerror(w < 0 ? errno : ENOSPC)).toLowerCase());
            done += (int)w;
        }
    }
    return true;
}

bool WavFileOutput::finishedFileIsComplete() const
{
    // The writer buffers its output, so a full disk can surface only when
    // the file is closed, where nobody hears of it: the header it wrote last
    // and the file's size tell whether everything arrived.
    const std::int64_t dataBytes = written * channels * (bits / 8);
    if (temp.getSize() < dataBytes) return false;

    std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(new juce::FileInputStream(temp), true));
    return reader != nullptr && reader->lengthInSamples == written && (int)reader->numChannels == channels &&
           (int)reader->bitsPerSample == bits && reader->sampleRate == rate;
}

} // namespace pl::render
