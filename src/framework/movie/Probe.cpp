// Whether a file that an outside encoder wrote is a movie: read back as any movie is read,
// as far as its first picture.
#include "framework/movie/FFmpeg.h"

namespace fw {

namespace {

// An encoder's file shows its first picture within a few megabytes (a key frame and what
// precedes it); reading stops there whatever the file holds, so a huge or hostile file costs
// no more than a small one.
constexpr std::int64_t kBytesBeforePicture = std::int64_t{48} << 20;

}  // namespace

bool MovieHasVideoFrame(const std::string& path) {
  std::string error;
  moviedetail::InputPtr in = moviedetail::OpenInput(path, error, kBytesBeforePicture);
  if (!in) return false;
  int stream = -1;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* s = in->streams[i];
    const bool video = s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                       !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
    if (video && stream < 0) stream = static_cast<int>(i);
    else in->streams[i]->discard = AVDISCARD_ALL;
  }
  if (stream < 0) return false;
  const AVStream* st = in->streams[stream];
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) return false;
  moviedetail::CodecPtr dec(avcodec_alloc_context3(codec));
  if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0) return false;
  dec->thread_count = 1;
  if (avcodec_open2(dec.get(), codec, nullptr) < 0) return false;
  moviedetail::PacketPtr pkt(av_packet_alloc());
  moviedetail::FramePtr frame(av_frame_alloc());
  if (!pkt || !frame) return false;

  auto pictureOut = [&] {
    const int r = avcodec_receive_frame(dec.get(), frame.get());
    if (r < 0) return false;
    const bool picture = frame->width > 0 && frame->height > 0;
    av_frame_unref(frame.get());
    return picture;
  };
  for (;;) {
    const int r = av_read_frame(in.get(), pkt.get());
    if (r < 0) break;  // the end, a read error or the budget spent
    if (pkt->stream_index == stream) {
      // A damaged packet is passed over, as players do.
      avcodec_send_packet(dec.get(), pkt.get());
      if (pictureOut()) return true;
    }
    av_packet_unref(pkt.get());
  }
  // A decoder that holds pictures back gives them once told that no more packets come.
  avcodec_send_packet(dec.get(), nullptr);
  return pictureOut();
}

}  // namespace fw
