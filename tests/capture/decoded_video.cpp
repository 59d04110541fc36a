/*
 * Decodes a whole media file into a DecodedVideo: container, codec and size details, the picture
 * count, every picture when asked for, and all sound as stereo floats. decodeVideo opens one
 * decoder each for the best video and audio stream and hands packets to them in file order. After
 * each packet, drain empties the decoder into the Reader, which converts frames and appends them
 * to the result. The Reader's two converters are made on first use, and decodeVideo frees them at
 * the end.
 */
#include "capture/decoded_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace {

// Returns null when there is no decoder for the codec or it does not open; callers then skip that
// stream. On a failed open, avcodec_free_context also sets the pointer to null, so the last return
// covers both outcomes.
AVCodecContext* openDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, stream->codecpar);
  if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
  return context;
}

struct Reader {
  DecodedVideo& result;
  bool keepFrames;
  SwsContext* toWords = nullptr;
  SwrContext* toStereo = nullptr;

  // Counts the picture before looking at keepFrames, so frameCount is right even when no pixels
  // are kept.
  void picture(const AVFrame* frame) {
    ++result.frameCount;
    if (!keepFrames) return;
    // The cached context is reused while size and format stay the same and rebuilt when a frame
    // differs.
    toWords = sws_getCachedContext(toWords, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   frame->width, frame->height, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint32_t> words(static_cast<size_t>(frame->width) * frame->height);
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(words.data())};
    const int stride[1] = {frame->width * 4};
    sws_scale(toWords, frame->data, frame->linesize, 0, frame->height, target, stride);
    // BGR0 bytes read as a little-endian word give 0x00RRGGBB. The fourth byte is padding with no
    // promised value, so it is cleared to let words be compared directly.
    for (uint32_t& word : words) word &= 0x00FFFFFFu;
    result.frames.push_back(std::move(words));
  }

  void sound(const AVFrame* frame) {
    // The first frame fixes the input layout, format and rate for the whole stream. The output
    // keeps that rate, so only layout and sample format change.
    if (toStereo == nullptr) {
      AVChannelLayout stereo{};
      av_channel_layout_default(&stereo, 2);
      AVChannelLayout input{};
      av_channel_layout_copy(&input, &frame->ch_layout);
      swr_alloc_set_opts2(&toStereo, &stereo, AV_SAMPLE_FMT_FLT, frame->sample_rate, &input,
                          static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&input);
      swr_init(toStereo);
      result.audioRate = frame->sample_rate;
    }
    const size_t at = result.audio.size();
    // Makes room for the full frame first: 1024 samples need 2048 floats, left and right in turn.
    // The second resize cuts this back to what swr_convert delivered, or to nothing on an error.
    result.audio.resize(at + static_cast<size_t>(frame->nb_samples) * 2);
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(result.audio.data() + at)};
    const int got = swr_convert(toStereo, target, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    result.audio.resize(at + static_cast<size_t>(got > 0 ? got : 0) * 2);
  }
};

void drain(AVCodecContext* codec, AVFrame* frame, Reader& reader, bool picture) {
  // One packet can yield no frame or several, so this reads until the decoder wants more input or
  // has ended.
  while (avcodec_receive_frame(codec, frame) == 0) {
    if (picture) {
      reader.picture(frame);
    } else {
      reader.sound(frame);
    }
  }
}

}  // namespace

DecodedVideo decodeVideo(const std::string& fileName, bool keepFrames) {
  DecodedVideo result;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, fileName.c_str(), nullptr, nullptr) < 0) return result;
  if (avformat_find_stream_info(format, nullptr) < 0) {
    avformat_close_input(&format);
    return result;
  }
  result.container = format->iformat->name;
  const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  AVCodecContext* video = videoIndex >= 0 ? openDecoder(format->streams[videoIndex]) : nullptr;
  AVCodecContext* audio = audioIndex >= 0 ? openDecoder(format->streams[audioIndex]) : nullptr;
  if (video != nullptr) {
    const AVStream* stream = format->streams[videoIndex];
    result.videoCodec = avcodec_get_name(stream->codecpar->codec_id);
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
    result.pixelFormat = name != nullptr ? name : "";
    result.width = stream->codecpar->width;
    result.height = stream->codecpar->height;
    result.fps = av_q2d(stream->avg_frame_rate);
  }
  if (audio != nullptr) result.audioCodec = avcodec_get_name(format->streams[audioIndex]->codecpar->codec_id);

  Reader reader{result, keepFrames};
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == videoIndex && video != nullptr) {
      avcodec_send_packet(video, packet);
      drain(video, frame, reader, true);
    } else if (packet->stream_index == audioIndex && audio != nullptr) {
      avcodec_send_packet(audio, packet);
      drain(audio, frame, reader, false);
    }
    av_packet_unref(packet);
  }
  // A null packet tells the decoder that the input is over, which releases the frames it still
  // holds back for reordering. Without it the last pictures would be missing from the count.
  if (video != nullptr) {
    avcodec_send_packet(video, nullptr);
    drain(video, frame, reader, true);
  }
  if (audio != nullptr) {
    avcodec_send_packet(audio, nullptr);
    drain(audio, frame, reader, false);
  }
  // True once a video decoder was opened, even if no picture came out; a file with sound alone
  // leaves it false.
  result.opened = video != nullptr;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&video);
  avcodec_free_context(&audio);
  sws_freeContext(reader.toWords);
  swr_free(&reader.toStereo);
  avformat_close_input(&format);
  return result;
}
