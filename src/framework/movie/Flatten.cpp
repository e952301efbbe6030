// Writing a movie file into a QuickTime file of a chosen codec: the video re-encoded (or
// copied when no codec is chosen), the sound copied.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "framework/core/RegularFile.h"
#include "framework/core/ReservedName.h"
#include "framework/core/StandardFolders.h"
#include "framework/movie/FFmpeg.h"

namespace fw::moviedetail {

namespace {

struct EncoderChoice {
  const char* encoder = nullptr;
  AVPixelFormat format = AV_PIX_FMT_NONE;
  std::uint32_t tag = 0;
  int align = 1;  // width and height must be multiples of this
  enum { Crf, QScale, None } quality = None;
  // Whether a picture that does not change may be written, once the encoder has refined it,
  // as the packet of its last refinement. True for Cinepak: its frames only replace blocks and
  // codebook entries with the values they carry, so decoding such a packet again changes
  // nothing; and it refines a held picture over a few frames, then sends small packets that
  // no longer improve it, at the full cost of a frame each.
  bool repeatable = false;
};

// The compression types and their encoders. "mjpb" has only a decoder in FFmpeg: it is
// written as Motion JPEG A, which every player that reads one reads the other.
bool chooseEncoder(const std::string& type, EncoderChoice& c) {
  if (type == "avc1") {
    c = {"libx264", AV_PIX_FMT_YUV420P, MKTAG('a', 'v', 'c', '1'), 2, EncoderChoice::Crf};
  } else if (type == "mp4v") {
    c = {"mpeg4", AV_PIX_FMT_YUV420P, MKTAG('m', 'p', '4', 'v'), 2, EncoderChoice::QScale};
  } else if (type == "cvid") {
    c = {"cinepak", AV_PIX_FMT_RGB24, MKTAG('c', 'v', 'i', 'd'), 4, EncoderChoice::None, true};
  } else if (type == "mjpa" || type == "mjpb") {
    c = {"mjpeg", AV_PIX_FMT_YUVJ420P, MKTAG('m', 'j', 'p', 'a'), 1, EncoderChoice::QScale};
  } else {
    return false;
  }
  return true;
}

int alignUp(int v, int a) { return (v + a - 1) / a * a; }

// Quality 1..100 onto each encoder's own scale, best at 100: x264's constant rate factor from
// 51 down to 12, a fixed quantiser from 31 down to 1.
void applyQuality(AVCodecContext* c, const EncoderChoice& e, double quality) {
  const double q = std::clamp(quality, 1.0, 100.0);
  if (e.quality == EncoderChoice::Crf) {
    av_opt_set_double(c->priv_data, "crf", 12 + (100 - q) * 39 / 99, 0);
  } else if (e.quality == EncoderChoice::QScale) {
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->qmin = 1;
    c->global_quality = static_cast<int>(std::lround((1 + (100 - q) * 30 / 99) * FF_QP2LAMBDA));
  }
}

// FFmpeg's Cinepak encoder by default encodes every frame whole with one, two and three strips
// and keeps the best: three times the work of three strips alone, which give as good a picture
// in fewer bytes (and three strips are what every Cinepak decoder takes).
void applyEncoderSettings(AVCodecContext* c, const EncoderChoice& e) {
  if (std::strcmp(e.encoder, "cinepak") == 0) {
    av_opt_set_int(c->priv_data, "min_strips", 3, 0);
    av_opt_set_int(c->priv_data, "max_strips", 3, 0);
  }
}

// Whether two decoded pictures are the same, pixel for pixel.
bool samePicture(const AVFrame& a, const AVFrame& b) {
  if (a.format != b.format || a.width != b.width || a.height != b.height) return false;
  const auto format = static_cast<AVPixelFormat>(a.format);
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  if (!d || (d->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM))) return false;
  int rowBytes[4] = {0, 0, 0, 0};
  if (av_image_fill_linesizes(rowBytes, format, a.width) < 0) return false;
  const int planes = av_pix_fmt_count_planes(format);
  for (int p = 0; p < planes; ++p) {
    const int rows = p == 1 || p == 2 ? AV_CEIL_RSHIFT(a.height, d->log2_chroma_h) : a.height;
    if (!a.data[p] || !b.data[p]) return false;
    for (int y = 0; y < rows; ++y) {
      if (std::memcmp(a.data[p] + static_cast<std::ptrdiff_t>(y) * a.linesize[p],
                      b.data[p] + static_cast<std::ptrdiff_t>(y) * b.linesize[p],
                      static_cast<std::size_t>(rowBytes[p])) != 0)
        return false;
    }
  }
  return true;
}

AVRational frameRateOf(const AVStream* s) {
  // MPEG-4 part 2 takes no time base above 65535 ticks a second.
  for (AVRational r : {s->avg_frame_rate, s->r_frame_rate})
    if (r.num > 0 && r.den > 0 && r.num <= 65535) return r;
  return AVRational{25, 1};
}

class Flattener {
 public:
  Flattener(const std::string& source, const std::string& target, bool fastStart,
            LongWork& work, std::string& error, int& errorCode)
      : source_(source), target_(target), fastStart_(fastStart), work_(work), error_(error),
        errorCode_(errorCode) {}

  bool Run(const std::string& type, double quality) {
    if (work_.Stopped()) return fail("stopped");
    in_ = OpenInput(source_, error_);
    if (!in_) return false;
    for (unsigned i = 0; i < in_->nb_streams; ++i) {
      const AVStream* s = in_->streams[i];
      const auto kind = s->codecpar->codec_type;
      if (kind == AVMEDIA_TYPE_VIDEO && vIn_ < 0 && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
        vIn_ = static_cast<int>(i);
      if (kind == AVMEDIA_TYPE_AUDIO && aIn_ < 0) aIn_ = static_cast<int>(i);
    }
    if (vIn_ < 0 && aIn_ < 0) return fail("the movie has no track to write");
    encode_ = vIn_ >= 0 && chooseEncoder(type, choice_);
    AVFormatContext* raw = nullptr;
    int r = avformat_alloc_output_context2(&raw, nullptr, "mov", target_.c_str());
    if (r < 0 || !raw) return fail("cannot make a QuickTime writer", r);
    out_.reset(raw);
    if (vIn_ >= 0 && !(encode_ ? openVideoEncoding(quality) : addCopy(vIn_, vOut_))) return false;
    if (aIn_ >= 0 && !addCopy(aIn_, aOut_)) return false;
    for (unsigned i = 0; i < in_->nb_streams; ++i) {
      if (static_cast<int>(i) != vIn_ && static_cast<int>(i) != aIn_)
        in_->streams[i]->discard = AVDISCARD_ALL;
    }
    r = avio_open(&out_->pb, target_.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return fail("cannot write " + target_, r);
    AVDictionary* opts = nullptr;
    if (fastStart_) av_dict_set(&opts, "movflags", "faststart", 0);
    r = avformat_write_header(out_.get(), &opts);
    av_dict_free(&opts);
    if (r < 0) return fail("cannot write the movie header", r);
    if (!copyPackets()) return false;
    r = av_write_trailer(out_.get());
    if (r < 0) return fail("cannot finish the movie", r);
    r = avio_closep(&out_->pb);
    if (r < 0) return fail("cannot finish the movie", r);
    return true;
  }

 private:
  bool fail(const std::string& what, int err = 0) {
    error_ = err ? what + ": " + avError(err) : what;
    // FFmpeg passes the system's errors on as negated errno values; its own codes lie far below.
    if (err < 0 && err > -4096) errorCode_ = -err;
    return false;
  }

  bool addCopy(int index, AVStream*& outStream) {
    const AVStream* s = in_->streams[index];
    outStream = avformat_new_stream(out_.get(), nullptr);
    if (!outStream) return fail("out of memory");
    const int r = avcodec_parameters_copy(outStream->codecpar, s->codecpar);
    if (r < 0) return fail("cannot copy a track", r);
    // Let the writer pick its own tag for the codec; the source's may belong to another format.
    outStream->codecpar->codec_tag = 0;
    outStream->time_base = s->time_base;
    outStream->avg_frame_rate = s->avg_frame_rate;
    return true;
  }

  bool openVideoEncoding(double quality) {
    const AVStream* s = in_->streams[vIn_];
    const AVCodec* dcodec = avcodec_find_decoder(s->codecpar->codec_id);
    if (!dcodec) return fail("no decoder for the movie's video");
    dec_.reset(avcodec_alloc_context3(dcodec));
    if (!dec_) return fail("out of memory");
    int r = avcodec_parameters_to_context(dec_.get(), s->codecpar);
    if (r < 0) return fail("cannot read the movie's video", r);
    dec_->thread_count = 0;
    r = avcodec_open2(dec_.get(), dcodec, nullptr);
    if (r < 0) return fail("cannot open the video decoder", r);

    const AVCodec* ecodec = avcodec_find_encoder_by_name(choice_.encoder);
    if (!ecodec) return fail(std::string("no encoder ") + choice_.encoder);
    enc_.reset(avcodec_alloc_context3(ecodec));
    if (!enc_) return fail("out of memory");
    width_ = s->codecpar->width;
    height_ = s->codecpar->height;
    if (width_ < 1 || height_ < 1) return fail("the movie's video has no size");
    // A size the encoder refuses is padded with black to the next one it takes.
    enc_->width = alignUp(width_, choice_.align);
    enc_->height = alignUp(height_, choice_.align);
    enc_->pix_fmt = choice_.format;
    if (choice_.format == AV_PIX_FMT_YUVJ420P) enc_->color_range = AVCOL_RANGE_JPEG;
    rate_ = frameRateOf(s);
    enc_->framerate = rate_;
    enc_->time_base = av_inv_q(rate_);
    enc_->sample_aspect_ratio = s->codecpar->sample_aspect_ratio;
    enc_->thread_count = 0;
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    applyQuality(enc_.get(), choice_, quality);
    applyEncoderSettings(enc_.get(), choice_);
    r = avcodec_open2(enc_.get(), ecodec, nullptr);
    if (r < 0) return fail(std::string("cannot open the encoder ") + choice_.encoder, r);
    vOut_ = avformat_new_stream(out_.get(), nullptr);
    if (!vOut_) return fail("out of memory");
    r = avcodec_parameters_from_context(vOut_->codecpar, enc_.get());
    if (r < 0) return fail("cannot describe the video", r);
    vOut_->codecpar->codec_tag = choice_.tag;
    vOut_->time_base = enc_->time_base;
    vOut_->avg_frame_rate = rate_;
    totalFrames_ = s->nb_frames;
    frame_.reset(av_frame_alloc());
    encPkt_.reset(av_packet_alloc());
    if (!frame_ || !encPkt_) return fail("out of memory");
    if (choice_.repeatable) {
      previous_.reset(av_frame_alloc());
      lastPkt_.reset(av_packet_alloc());
      if (!previous_ || !lastPkt_) return fail("out of memory");
    }
    return true;
  }

  bool write(AVPacket* pkt) {
    const int r = av_interleaved_write_frame(out_.get(), pkt);
    return r >= 0 || fail("cannot write the movie", r);
  }

  bool drainEncoder() {
    for (;;) {
      // At the end an encoder that holds frames back (x264) encodes them all here.
      if (work_.Stopped()) return fail("stopped");
      int r = avcodec_receive_packet(enc_.get(), encPkt_.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return fail("video encoding failed", r);
      ++received_;
      // Every frame lasts one frame of the movie's rate.
      if (encPkt_->duration <= 0) encPkt_->duration = 1;
      if (lastPkt_) {
        av_packet_unref(lastPkt_.get());
        if (av_packet_ref(lastPkt_.get(), encPkt_.get()) < 0) return fail("out of memory");
        if (refinements_ > 0 && received_ == sent_) noteRefinement(*encPkt_);
      }
      av_packet_rescale_ts(encPkt_.get(), enc_->time_base, vOut_->time_base);
      encPkt_->stream_index = vOut_->index;
      if (!write(encPkt_.get())) return false;
    }
  }

  // A packet that refined the held picture: once one is no smaller than the refinement before
  // it (the picture no longer improves), or after kMostRefinements, the next frames of the
  // picture repeat it. A key frame (the encoder's own rhythm) starts the refinements anew.
  void noteRefinement(const AVPacket& pkt) {
    constexpr int kMostRefinements = 8;
    if (pkt.flags & AV_PKT_FLAG_KEY) {
      lastRefinementSize_ = 0;
      return;
    }
    if (refinements_ >= kMostRefinements || (lastRefinementSize_ > 0 && pkt.size >= lastRefinementSize_))
      repeating_ = true;
    lastRefinementSize_ = pkt.size;
  }

  // Writes the packet that encoded the previous picture again, as the frame at `pts`.
  bool repeatLastPacket(std::int64_t pts) {
    PacketPtr p(av_packet_clone(lastPkt_.get()));
    if (!p) return fail("out of memory");
    p->pts = p->dts = pts;
    p->duration = 1;
    av_packet_rescale_ts(p.get(), enc_->time_base, vOut_->time_base);
    p->stream_index = vOut_->index;
    return write(p.get());
  }

  bool encodeFrame(const AVFrame* in) {
    // Frames keep their place in time; a frame without one comes right after the last.
    std::int64_t pts = in->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE)
      pts = av_rescale_q(pts - startPts_, in_->streams[vIn_]->time_base, enc_->time_base);
    if (pts == AV_NOPTS_VALUE || pts <= lastPts_) pts = lastPts_ + 1;
    lastPts_ = pts;
    ++framesDone_;
    if (totalFrames_ > 0) work_.Update(static_cast<double>(framesDone_) / static_cast<double>(totalFrames_));

    // A slide holds its picture for seconds: once refined, it is not encoded again for every
    // frame it lasts (Cinepak takes the better part of a second a frame).
    if (previous_) {
      if (previous_->data[0] && samePicture(*previous_, *in)) {
        if (repeating_ && received_ == sent_) return repeatLastPacket(pts);
        ++refinements_;
      } else {
        refinements_ = 0;
        lastRefinementSize_ = 0;
        repeating_ = false;
        av_frame_unref(previous_.get());
        if (av_frame_ref(previous_.get(), in) < 0) return fail("out of memory");
      }
    }

    if (!sws_) {
      sws_.reset(sws_getContext(in->width, in->height, static_cast<AVPixelFormat>(in->format),
                                width_, height_, choice_.format, SWS_BICUBIC, nullptr, nullptr,
                                nullptr));
      if (!sws_) return fail("cannot convert the video frames");
    }
    FramePtr f(av_frame_alloc());
    if (!f) return fail("out of memory");
    f->format = enc_->pix_fmt;
    f->width = enc_->width;
    f->height = enc_->height;
    f->color_range = enc_->color_range;
    int r = av_frame_get_buffer(f.get(), 0);
    if (r < 0) return fail("out of memory", r);
    if (enc_->width != width_ || enc_->height != height_) {
      ptrdiff_t lines[4];
      for (int i = 0; i < 4; ++i) lines[i] = f->linesize[i];
      av_image_fill_black(f->data, lines, enc_->pix_fmt, enc_->color_range, enc_->width,
                          enc_->height);
    }
    sws_scale(sws_.get(), in->data, in->linesize, 0, in->height, f->data, f->linesize);
    f->pts = pts;
    f->pict_type = AV_PICTURE_TYPE_NONE;
    // A fixed quantiser is read from each frame, not from the encoder's settings.
    f->quality = enc_->global_quality;
    r = avcodec_send_frame(enc_.get(), f.get());
    if (r < 0) return fail("video encoding failed", r);
    ++sent_;
    return drainEncoder();
  }

  bool drainDecoder() {
    for (;;) {
      int r = avcodec_receive_frame(dec_.get(), frame_.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return fail("video decoding failed", r);
      const bool ok = encodeFrame(frame_.get());
      av_frame_unref(frame_.get());
      if (!ok) return false;
    }
  }

  bool copyPackets() {
    PacketPtr pkt(av_packet_alloc());
    if (!pkt) return fail("out of memory");
    const AVStream* vs = vIn_ >= 0 ? in_->streams[vIn_] : nullptr;
    startPts_ = vs && vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    const std::int64_t fileSize = in_->pb ? avio_size(in_->pb) : -1;
    for (;;) {
      if (work_.Stopped()) return fail("stopped");
      int r = av_read_frame(in_.get(), pkt.get());
      if (r == AVERROR_EOF) break;
      if (r < 0) return fail("cannot read the movie", r);
      bool ok = true;
      if (pkt->stream_index == vIn_ && encode_) {
        r = avcodec_send_packet(dec_.get(), pkt.get());
        ok = (r >= 0 || fail("video decoding failed", r)) && drainDecoder();
      } else if (pkt->stream_index == vIn_ || pkt->stream_index == aIn_) {
        AVStream* o = pkt->stream_index == vIn_ ? vOut_ : aOut_;
        av_packet_rescale_ts(pkt.get(), in_->streams[pkt->stream_index]->time_base, o->time_base);
        pkt->stream_index = o->index;
        pkt->pos = -1;
        if (!encode_ && fileSize > 0 && pkt->stream_index == vOut_->index) {
          // Copying: the share of the file read tells how far along we are.
          work_.Update(static_cast<double>(avio_tell(in_->pb)) / static_cast<double>(fileSize));
        }
        ok = write(pkt.get());
      }
      av_packet_unref(pkt.get());
      if (!ok) return false;
    }
    if (encode_) {
      avcodec_send_packet(dec_.get(), nullptr);
      if (!drainDecoder()) return false;
      avcodec_send_frame(enc_.get(), nullptr);
      if (!drainEncoder()) return false;
    }
    return true;
  }

  const std::string source_, target_;
  const bool fastStart_;
  LongWork& work_;
  std::string& error_;
  int& errorCode_;
  InputPtr in_;
  OutputPtr out_;
  int vIn_ = -1, aIn_ = -1;
  AVStream* vOut_ = nullptr;
  AVStream* aOut_ = nullptr;
  bool encode_ = false;
  EncoderChoice choice_;
  CodecPtr dec_, enc_;
  SwsPtr sws_;
  FramePtr frame_;
  PacketPtr encPkt_;
  // For an encoder whose packets may be repeated: the picture held, the last packet (in the
  // encoder's time base), the frames sent to the encoder and the packets received, how many
  // frames have refined the held picture, the size of the last refinement, and whether its
  // packet now stands for the picture's further frames.
  FramePtr previous_;
  PacketPtr lastPkt_;
  std::int64_t sent_ = 0, received_ = 0;
  int refinements_ = 0;
  int lastRefinementSize_ = 0;
  bool repeating_ = false;
  int width_ = 0, height_ = 0;
  AVRational rate_{25, 1};
  std::int64_t totalFrames_ = 0, framesDone_ = 0;
  std::int64_t startPts_ = 0, lastPts_ = -1;
};

// FlattenFile for a destination whose disk takes a file only written in order: the movie is
// written into the temporary folder, then copied into `part` (empty, in the destination's
// folder) and moved over `dest`. A failure of the temporary folder is told as the destination's
// refusal (ESPIPE), which is why the movie went there; the log gets what it was.
bool FlattenInOrder(const std::string& source, const std::string& dest, ReservedName& part, const std::string& type,
                    double quality, bool fastStart, Progress& progress, std::string& error, int& errorCode) {
  const std::optional<FolderItem> temporary = RunTemporaryFolder();
  ReservedName staged = ReservedName::Make(temporary ? temporary->NativePath() : TemporaryFolder().NativePath(),
                                           ReservedName::Kind::File, ".part");
  if (!staged) {
    error = "the disk takes files only in order, and the temporary folder refused the movie: " +
            std::string(std::strerror(staged.ErrorCode()));
    errorCode = staged.ErrorCode() == ENOMEM ? ENOMEM : ESPIPE;
    return false;
  }
  bool ok = RunLongWork(&progress, true, [&](LongWork& work) {
    Flattener f(source, staged.HeldPath(), fastStart, work, error, errorCode);
    return f.Run(type, quality);
  });
  if (!ok) {
    if (errorCode != 0 && errorCode != ENOMEM) {
      error = "the disk takes files only in order, and the movie could not be written in the temporary folder: " + error;
      errorCode = ESPIPE;
    }
    return false;
  }
  int e = CopyFileContent(staged.HeldPath(), part.Descriptor());
  if (e == 0 && ::fsync(part.Descriptor()) != 0) e = errno;
  if (e == 0) e = part.RenameTo(dest);
  if (e != 0) {
    errorCode = e;
    error = std::string("cannot put the movie in place: ") + std::strerror(e);
    return false;
  }
  return true;
}

}  // namespace

bool FlattenFile(const std::string& source, const std::string& dest, const std::string& type,
                 double quality, bool fastStart, bool showProgress, std::string& error,
                 int& errorCode) {
  QuietFFmpegLog();
  Progress progress(showProgress);
  errorCode = 0;
  if (dest.empty()) {
    error = "no destination";
    return false;
  }
  // A short name of its own: the destination's may already be as long as a name can be.
  ReservedName part = ReservedName::Make(folderOf(dest), ReservedName::Kind::File, ".part");
  if (!part) {
    errorCode = part.ErrorCode();
    error = "cannot write in " + folderOf(dest) + ": " + std::strerror(errorCode);
    return false;
  }
  // The writer goes back to the start of the movie once the rest is written. A disk that takes
  // a file only in order (an rclone mount without its cache) gets the movie written whole in the
  // temporary folder first, then copied in order into the part: the destination still sees only
  // a whole movie come under its name, or nothing.
  if (const int tried = TryWriteAnywhere(part.Descriptor()); tried != 0 && tried != ESPIPE) {
    errorCode = tried;
    error = "cannot write in " + folderOf(dest) + ": " + std::strerror(errorCode);
    return false;
  } else if (tried == ESPIPE) {
    return FlattenInOrder(source, dest, part, type, quality, fastStart, progress, error, errorCode);
  }
  // The encoder may take minutes (Cinepak); the caller's thread waits through the wait hook.
  bool ok = RunLongWork(&progress, true, [&](LongWork& work) {
    Flattener f(source, part.HeldPath(), fastStart, work, error, errorCode);
    return f.Run(type, quality);
  });
  if (ok) {
    if (const int e = part.RenameTo(dest); e != 0) {
      errorCode = e;
      error = std::string("cannot put the movie in place: ") + std::strerror(errorCode);
      ok = false;
    }
  }
  return ok;
}

}  // namespace fw::moviedetail
