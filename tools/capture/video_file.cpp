/*
 * Encodes pictures and sound and interleaves them into one container file. open builds the whole
 * chain and must succeed before anything is written. writeFrame converts a screen to the encoder's
 * pixel format, while writeAudio passes samples through a resampler and a queue that cuts them
 * into frames of the encoder's size. Both end in encode, which sends packets to the muxer through
 * one shared packet. finish comes last and empties each stage in turn before the trailer. Errors
 * travel up as text, and an empty string means success.
 */
#include "capture/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace {

const char* videoEncoderName(bool lossless) { return lossless ? "libx264rgb" : "libx264"; }
const char* audioEncoderName(bool lossless) { return lossless ? "flac" : "aac"; }

std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// Also works after an open that stopped halfway: the pointers start as null, which FFmpeg's free
// functions accept. The output handle is closed before the context that holds it goes; after a
// finish that closed the file, `pb` is already null.
VideoFile::~VideoFile() {
  if (format_ != nullptr && format_->pb != nullptr) avio_closep(&format_->pb);
  avformat_free_context(format_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  av_frame_free(&picture_);
  av_frame_free(&sound_);
  av_frame_free(&screenPlanes_);
  av_packet_free(&packet_);
  sws_freeContext(toYuv_);
  swr_free(&resampler_);
  if (fifo_ != nullptr) av_audio_fifo_free(fifo_);
  if (converted_[0] != nullptr) av_freep(&converted_[0]);
}

std::string VideoFile::check(const VideoSettings& settings) {
  const AVOutputFormat* format = av_guess_format(nullptr, settings.fileName.c_str(), nullptr);
  if (format == nullptr) {
    return "cannot tell a container from the name " + settings.fileName + " (use .mp4 or .mkv)";
  }
  // FFmpeg's MP4 and QuickTime writers take FLAC only as an experimental
  // feature (or not at all), which the encoder reports in its own words.
  if (settings.lossless && (std::strcmp(format->name, "mp4") == 0 || std::strcmp(format->name, "mov") == 0)) {
    return "--lossless writes FLAC sound, which the " + std::string(format->name) + " container of " +
           settings.fileName + " holds only as an experimental FFmpeg feature: use an .mkv name";
  }
  for (const char* name : {videoEncoderName(settings.lossless), audioEncoderName(settings.lossless)}) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) return std::string("this FFmpeg has no ") + name + " encoder";
    // Only 1 is a yes. The call can also return 0 or a negative code for a container that cannot
    // tell, and both are refused here.
    if (avformat_query_codec(format, codec->id, FF_COMPLIANCE_NORMAL) != 1) {
      return std::string("the ") + format->name + " container of " + settings.fileName + " cannot hold " + name +
             " (use .mp4 or .mkv)";
    }
  }
  if (settings.layout.width == 0) return "the frame holds no picture";
  // yuv420p stores one colour sample for 2 x 2 pixels, so a height of 257 would leave half a
  // colour row. The width is a multiple of 512 and needs no test.
  if (!settings.lossless && settings.layout.height % 2 != 0) {
    return "the shared format needs an even width and height";
  }
  return "";
}

std::string VideoFile::open(const VideoSettings& settings) {
  settings_ = settings;
  std::string problem = check(settings);
  if (!problem.empty()) return problem;
  // The final name picks the container by its extension; the bytes themselves go to writeName, set
  // further down.
  if (avformat_alloc_output_context2(&format_, nullptr, nullptr, settings.fileName.c_str()) < 0) {
    return "cannot set up the container of " + settings.fileName;
  }
  const bool globalHeader = (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0;

  // Pictures.
  const AVCodec* videoCodec = avcodec_find_encoder_by_name(videoEncoderName(settings.lossless));
  video_ = avcodec_alloc_context3(videoCodec);
  video_->width = settings.layout.width;
  video_->height = settings.layout.height;
  video_->framerate = av_d2q(settings.fps, 1000000);
  // One tick is one picture: 60 pictures a second give a time base of 1/60, so a picture's time
  // stamp is simply its index.
  video_->time_base = av_inv_q(video_->framerate);
  video_->thread_count = 0;  // as many as the machine has
  av_opt_set(video_->priv_data, "preset", settings.preset.c_str(), 0);
  if (settings.lossless) {
    // The engine's words in memory are blue, green, red, spare: bgr0.
    video_->pix_fmt = AV_PIX_FMT_BGR0;
    av_opt_set(video_->priv_data, "qp", "0", 0);
  } else {
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->color_range = AVCOL_RANGE_MPEG;
    video_->colorspace = AVCOL_SPC_BT709;
    video_->color_primaries = AVCOL_PRI_BT709;
    video_->color_trc = AVCOL_TRC_BT709;
    av_opt_set(video_->priv_data, "crf", std::to_string(settings.crf).c_str(), 0);
  }
  // Containers with this flag keep the codec headers once in the file header instead of in the
  // stream. The encoder has to know before avcodec_open2.
  if (globalHeader) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int status = avcodec_open2(video_, videoCodec, nullptr);
  if (status < 0) return std::string("cannot open the ") + videoCodec->name + " encoder: " + errorText(status);
  videoStream_ = avformat_new_stream(format_, nullptr);
  avcodec_parameters_from_context(videoStream_->codecpar, video_);
  // Only a wish: avformat_write_header may pick another time base for the stream, which is why
  // encode rescales each packet.
  videoStream_->time_base = video_->time_base;
  videoStream_->avg_frame_rate = video_->framerate;

  // Sound.
  const AVCodec* audioCodec = avcodec_find_encoder_by_name(audioEncoderName(settings.lossless));
  audio_ = avcodec_alloc_context3(audioCodec);
  // The first format the encoder lists. It may be planar, with one buffer per channel, so the code
  // after the resampler passes arrays of plane pointers.
  audio_->sample_fmt = audioCodec->sample_fmts != nullptr ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  audio_->sample_rate = kVideoAudioRate;
  av_channel_layout_default(&audio_->ch_layout, 2);
  audio_->time_base = AVRational{1, kVideoAudioRate};
  if (!settings.lossless) audio_->bit_rate = 192000;
  if (globalHeader) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  status = avcodec_open2(audio_, audioCodec, nullptr);
  if (status < 0) return std::string("cannot open the ") + audioCodec->name + " encoder: " + errorText(status);
  audioStream_ = avformat_new_stream(format_, nullptr);
  avcodec_parameters_from_context(audioStream_->codecpar, audio_);
  audioStream_->time_base = audio_->time_base;

  AVChannelLayout inputLayout{};
  // The usual speaker layout for that channel count; from it the resampler knows how to mix down
  // to stereo.
  av_channel_layout_default(&inputLayout, settings.audioChannels);
  status = swr_alloc_set_opts2(&resampler_, &audio_->ch_layout, audio_->sample_fmt, kVideoAudioRate, &inputLayout,
                               AV_SAMPLE_FMT_FLT, settings.audioRate, 0, nullptr);
  av_channel_layout_uninit(&inputLayout);
  if (status < 0 || swr_init(resampler_) < 0) return "cannot convert the music to the sound stream's format";
  // A frame size of 0 means that the encoder takes any number of samples, so a size is chosen for
  // it.
  audioFrameSize_ = audio_->frame_size > 0 ? audio_->frame_size : 4096;
  // A starting size only: the queue grows when a write needs more room.
  fifo_ = av_audio_fifo_alloc(audio_->sample_fmt, 2, audioFrameSize_ * 4);

  picture_ = av_frame_alloc();
  picture_->format = video_->pix_fmt;
  picture_->width = video_->width;
  picture_->height = video_->height;
  sound_ = av_frame_alloc();
  sound_->format = audio_->sample_fmt;
  sound_->nb_samples = audioFrameSize_;
  sound_->sample_rate = kVideoAudioRate;
  av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
  packet_ = av_packet_alloc();
  if (fifo_ == nullptr || av_frame_get_buffer(picture_, 0) < 0 || av_frame_get_buffer(sound_, 0) < 0 ||
      packet_ == nullptr) {
    return "out of memory";
  }
  if (!settings.lossless) {
    // An even scale lets only the 512 x 256 screen be converted, with full-size colour, and then
    // repeated. At scale 2 each screen pixel becomes 2 x 2 luma samples and exactly one colour
    // sample. Scale 3 would need one and a half, so odd scales convert the whole enlarged frame.
    // Source and target sizes are equal either way, so swscale changes the format and never the
    // picture size.
    const bool evenScale = settings.layout.scale % 2 == 0;
    const int32_t width = evenScale ? kScreenWidth : video_->width;
    const int32_t height = evenScale ? kScreenHeight : video_->height;
    const AVPixelFormat planes = evenScale ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
    toYuv_ = sws_getContext(width, height, AV_PIX_FMT_BGR0, width, height, planes, SWS_BILINEAR | SWS_ACCURATE_RND,
                            nullptr, nullptr, nullptr);
    if (toYuv_ == nullptr) return "cannot convert pictures to yuv420p";
    // Full-range RGB in (1), limited-range BT.709 out (0), which must agree with the colour tags
    // set on the encoder or players show wrong colours. The last three values are neutral
    // brightness, contrast and saturation, where 1 << 16 stands for 1.0.
    sws_setColorspaceDetails(toYuv_, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709), 0,
                             0, 1 << 16, 1 << 16);
    if (evenScale) {
      screenPlanes_ = av_frame_alloc();
      screenPlanes_->format = AV_PIX_FMT_YUV444P;
      screenPlanes_->width = kScreenWidth;
      screenPlanes_->height = kScreenHeight;
      if (av_frame_get_buffer(screenPlanes_, 0) < 0) return "out of memory";
    }
  }

  // The muxer opens the file again by this name to move MP4's index first.
  av_freep(&format_->url);
  format_->url = av_strdup(settings.writeName.c_str());
  status = avio_open(&format_->pb, settings.writeName.c_str(), AVIO_FLAG_WRITE);
  if (status < 0) return "cannot write " + settings.writeName + ": " + errorText(status);
  AVDictionary* options = nullptr;
  // MP4: the index first, so that a browser plays the file while it loads.
  if (std::strcmp(format_->oformat->name, "mp4") == 0) av_dict_set(&options, "movflags", "+faststart", 0);
  // Both streams have to exist by now, as the header describes them.
  status = avformat_write_header(format_, &options);
  av_dict_free(&options);
  if (status < 0) return "cannot write " + settings.writeName + ": " + errorText(status);
  return "";
}

// Sends one frame, then takes out every packet that is ready. That may be none, as an encoder can
// hold frames back, or several. Emptying it each time leaves room for the next send. A null frame
// starts the flush, after which the loop runs until AVERROR_EOF and the encoder takes no more
// input.
std::string VideoFile::encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
  int status = avcodec_send_frame(codec, frame);
  if (status < 0) return std::string("cannot encode with ") + codec->codec->name + ": " + errorText(status);
  for (;;) {
    status = avcodec_receive_packet(codec, packet_);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return "";
    if (status < 0) return std::string("cannot encode with ") + codec->codec->name + ": " + errorText(status);
    // If the muxer chose ticks of 1/15360 second, picture 3 at 60 a second goes from time 3 to
    // 768.
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves packet_ blank, ready for the next round.
    status = av_interleaved_write_frame(format_, packet_);
    if (status < 0) return "cannot write " + settings_.writeName + ": " + errorText(status);
  }
}

std::string VideoFile::writeFrame(const VLM_Surface& screen) {
  // The encoder may still hold the buffer of the previous picture. In that case this gives the
  // frame a new one, so that drawing does not change a picture still waiting to be encoded.
  if (av_frame_make_writable(picture_) < 0) return "out of memory";
  const FrameLayout& layout = settings_.layout;
  if (settings_.lossless) {
    // linesize counts bytes and placeScreen wants words, hence the division by 4.
    placeScreen(screen, layout, reinterpret_cast<uint32_t*>(picture_->data[0]), picture_->linesize[0] / 4);
  } else if (screenPlanes_ != nullptr) {
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(screen.pixels)};
    const int sourceStride[1] = {screen.width * 4};
    sws_scale(toYuv_, source, sourceStride, 0, kScreenHeight, screenPlanes_->data, screenPlanes_->linesize);
    // For scale 4, height 1080 and top 28 the picture has 1024 rows. Luma is black in rows 0 to 27
    // and from 1052 on; the colour planes, 540 rows high, in rows 0 to 13 and from 526 on.
    const int32_t pictureRows = kScreenHeight * layout.scale;
    for (int plane = 0; plane < 3; ++plane) {
      // Luma at full size, colour at half size each way; black is 16, 128, 128.
      const int32_t shrink = plane == 0 ? 1 : 2;
      const ptrdiff_t stride = picture_->linesize[plane];
      uint8_t* target = picture_->data[plane];
      const uint8_t black = plane == 0 ? 16 : 128;
      for (int32_t y = 0; y < layout.height / shrink; ++y) {
        if (y < layout.top / shrink || y >= (layout.top + pictureRows) / shrink) {
          std::memset(target + y * stride, black, static_cast<size_t>(layout.width / shrink));
        }
      }
      // At scale 4 luma values are repeated 4 times and colour values 2 times. The picture is as
      // wide as the frame, so there are no black columns to fill.
      repeatPlane(screenPlanes_->data[plane], screenPlanes_->linesize[plane], kScreenWidth, kScreenHeight,
                  layout.scale / shrink, target + (layout.top / shrink) * stride, stride);
    }
  } else {
    placeScreen(screen, layout, placed_);
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(placed_.data())};
    const int sourceStride[1] = {layout.width * 4};
    sws_scale(toYuv_, source, sourceStride, 0, layout.height, picture_->data, picture_->linesize);
  }
  picture_->pts = frameIndex_++;
  return encode(video_, videoStream_, picture_);
}

std::string VideoFile::convertAudio(const float* samples, int64_t frames) {
  // An upper bound that includes samples the resampler kept from earlier calls, so the output
  // buffer cannot be too small.
  const int most = swr_get_out_samples(resampler_, static_cast<int>(frames));
  if (most < 0) return "cannot convert the music";
  if (most > convertedCapacity_) {
    // av_samples_alloc makes one block for all planes, so freeing the first pointer frees them
    // all. The buffer only grows and is reused between calls.
    if (converted_[0] != nullptr) av_freep(&converted_[0]);
    if (av_samples_alloc(converted_, nullptr, 2, most, audio_->sample_fmt, 0) < 0) return "out of memory";
    convertedCapacity_ = most;
  }
  const uint8_t* input[1] = {reinterpret_cast<const uint8_t*>(samples)};
  // Null input asks for the samples still held back. Getting 0 samples is no error, as the
  // resampler may keep some for later.
  const int got = swr_convert(resampler_, converted_, most, samples != nullptr ? input : nullptr,
                              static_cast<int>(frames));
  if (got < 0) return "cannot convert the music";
  if (got > 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted_), got) < got) return "out of memory";
  return "";
}

std::string VideoFile::writeAudio(const float* samples, int64_t frames) {
  // In pieces, so that the conversion buffer stays small.
  constexpr int64_t kPiece = 8192;
  for (int64_t done = 0; done < frames; done += kPiece) {
    const int64_t count = std::min(kPiece, frames - done);
    // The offset is in floats: the second piece of stereo sound starts at samples + 16384. A call
    // with 20000 frames runs as 8192, 8192 and 3616.
    std::string problem = convertAudio(samples + done * settings_.audioChannels, count);
    if (problem.empty()) problem = drainAudio(false);
    if (!problem.empty()) return problem;
  }
  return "";
}

// With 1024 samples a frame and 2500 queued, two frames are encoded and 452 samples wait for the
// next call. Encoders with a fixed frame size accept a shorter frame only as the last one, so
// `all` belongs to finish.
std::string VideoFile::drainAudio(bool all) {
  while (av_audio_fifo_size(fifo_) >= audioFrameSize_ || (all && av_audio_fifo_size(fifo_) > 0)) {
    if (av_frame_make_writable(sound_) < 0) return "out of memory";
    const int count = std::min(audioFrameSize_, av_audio_fifo_size(fifo_));
    av_audio_fifo_read(fifo_, reinterpret_cast<void**>(sound_->data), count);
    sound_->nb_samples = count;
    // Counted in samples, matching the encoder's time base of one tick per sample.
    sound_->pts = audioSamples_;
    audioSamples_ += count;
    const std::string problem = encode(audio_, audioStream_, sound_);
    if (!problem.empty()) return problem;
  }
  return "";
}

// The order follows the sound's path: the resampler's rest goes into the queue, the queue into the
// encoder, and only then are the encoders flushed, since they refuse frames afterwards. The
// trailer needs all packets written.
std::string VideoFile::finish() {
  std::string problem = convertAudio(nullptr, 0);  // what the resampler still holds
  if (problem.empty()) problem = drainAudio(true);
  if (problem.empty()) problem = encode(audio_, audioStream_, nullptr);
  if (problem.empty()) problem = encode(video_, videoStream_, nullptr);
  if (!problem.empty()) return problem;
  int status = av_write_trailer(format_);
  if (status < 0) return "cannot write " + settings_.writeName + ": " + errorText(status);
  // Closing writes out what is still buffered and can fail, so it is checked here. It also sets
  // `pb` to null, which keeps the destructor from closing it again.
  status = avio_closep(&format_->pb);
  if (status < 0) return "cannot write " + settings_.writeName + ": " + errorText(status);
  return "";
}
