// Every movie the program writes shows the slideshow's shapes as they are. A photo holding a
// white circle goes through each way of making a movie; the movie's first picture is decoded,
// widened by its sample aspect to the shape a player shows, and the circle must be round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EncodeFixtures.h"
#include "app/Module1.h"
#include "encode/Profiles.h"
#include "framework/HostilePictures.h"
#include "framework/core/Text.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/PopupMenu.h"

namespace {

using enctest::WatchToTheEnd;
using fw::DialogAnswer;
using fw::DialogScript;

// A 1600 x 1200 photo of one colour with a white disc 900 pixels across in its middle.
std::string CirclePhoto() {
  return hostile::EncodeJpeg(
      1600, 1200, 3, JCS_RGB, [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 90, TRUE); },
      [](int y, unsigned char* row) {
        const double dy = y + 0.5 - 600;
        for (int x = 0; x < 1600; ++x) {
          const double dx = x + 0.5 - 800;
          const bool in = dx * dx + dy * dy <= 450.0 * 450.0;
          row[3 * x] = in ? 255 : 40;
          row[3 * x + 1] = in ? 255 : 90;
          row[3 * x + 2] = in ? 255 : 160;
        }
      });
}

// The circle of a movie's first picture, as a player shows it: the frame, its sample and display
// aspects, the circle's extent across and down in stored pixels, and across as shown.
struct Circle {
  std::string frame;        // "720x576"
  std::string sar, dar;     // as ffprobe says them
  int across = 0, down = 0;  // the circle in stored pixels
  double shownAcross = 0;    // across, widened by the sample aspect
  double Roundness() const { return down > 0 ? shownAcross / down : 0; }
  std::string Text() const {
    return frame + " SAR " + sar + " DAR " + dar + ", circle " + std::to_string(across) + "x" + std::to_string(down) +
           " shown " + std::to_string(static_cast<int>(std::lround(shownAcross))) + "x" + std::to_string(down);
  }
};

// The first picture of a movie's video, decoded as FFmpeg's players decode it, in grey levels,
// with the sample aspect they show it with (the stream's, else the picture's; 1:1 for none).
struct FirstPicture {
  int width = 0, height = 0;
  AVRational sar{1, 1};
  std::vector<std::uint8_t> grey;
};

FirstPicture DecodeFirstPicture(const std::string& path) {
  FirstPicture p;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return p;
  const int v =
      avformat_find_stream_info(in, nullptr) < 0 ? -1 : av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  AVCodecContext* dec = nullptr;
  if (v >= 0) {
    const AVCodec* codec = avcodec_find_decoder(in->streams[v]->codecpar->codec_id);
    dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, in->streams[v]->codecpar);
    if (avcodec_open2(dec, codec, nullptr) < 0) avcodec_free_context(&dec);
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool done = false;
  auto take = [&] {
    if (done || avcodec_receive_frame(dec, frame) != 0) return;
    done = true;
    p.width = frame->width;
    p.height = frame->height;
    const AVRational sar = av_guess_sample_aspect_ratio(in, in->streams[v], frame);
    if (sar.num > 0 && sar.den > 0) p.sar = sar;
    p.grey.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    SwsContext* sws = sws_getContext(p.width, p.height, static_cast<AVPixelFormat>(frame->format), p.width, p.height,
                                     AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr);
    std::uint8_t* dst[1] = {p.grey.data()};
    int stride[1] = {p.width};
    sws_scale(sws, frame->data, frame->linesize, 0, p.height, dst, stride);
    sws_freeContext(sws);
  };
  while (dec && !done && av_read_frame(in, pkt) >= 0) {
    if (pkt->stream_index == v && avcodec_send_packet(dec, pkt) == 0) take();
    av_packet_unref(pkt);
  }
  if (dec && !done) {
    avcodec_send_packet(dec, nullptr);
    take();
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  avformat_close_input(&in);
  return p;
}

std::string RatioText(std::int64_t num, std::int64_t den) {
  int n = 0, d = 0;
  av_reduce(&n, &d, num, den, 1 << 30);
  return std::to_string(n) + ":" + std::to_string(d);
}

Circle MeasureCircle(const std::string& movie) {
  Circle c;
  const FirstPicture p = DecodeFirstPicture(movie);
  if (p.width < 1 || p.height < 1) return c;
  c.frame = std::to_string(p.width) + "x" + std::to_string(p.height);
  c.sar = RatioText(p.sar.num, p.sar.den);
  c.dar = RatioText(static_cast<std::int64_t>(p.width) * p.sar.num, static_cast<std::int64_t>(p.height) * p.sar.den);
  // White against the photo's blue and the black beside it: half-way between them.
  std::vector<int> columns(static_cast<std::size_t>(p.width), 0);
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* row = p.grey.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width);
    int across = 0;
    for (int x = 0; x < p.width; ++x) {
      if (row[x] > 160) {
        ++across;
        ++columns[static_cast<std::size_t>(x)];
      }
    }
    c.across = std::max(c.across, across);
  }
  for (int n : columns) c.down = std::max(c.down, n);
  c.shownAcross = c.across * av_q2d(p.sar);
  return c;
}

class RoundPictureTest : public enctest::EncodeTest {
 public:
  // Each way of making a movie: sets the window as a user would and gives the movie made.
  std::string FreshDefaults() {
    TypeSize("720", "576");
    EXPECT_EQ(Popup("Aspect_ratio").Text(), "4:3");
    EXPECT_EQ(Popup("Codec_video").Text(), "H.264");
    return Export("defauts", 1, "MOV");
  }
  std::string Ntsc720x480() {
    TypeSize("720", "480");
    Popup("PopupMenu6").SetListIndex(1);
    EXPECT_EQ(Popup("Aspect_ratio").Text(), "4:3");
    return Export("ntsc", 1, "MOV");
  }
  std::string Square1000() {
    TypeSize("1000", "1000");
    EXPECT_EQ(Popup("Aspect_ratio").Text(), "4:3");
    return Export("carre", 1, "MOV");
  }
  std::string Wide1280x720() {
    TypeSize("1280", "720");
    EXPECT_EQ(Popup("Aspect_ratio").Text(), "16:9");
    return Export("large", 1, "MOV");
  }
  // The frame DV forces stays for the next export, the aspect with it, and the size popup says
  // the size the fields hold.
  std::string Hd720ThenDvThenH264() {
    auto& sizes = Popup("PopupMenu4");
    sizes.SetListIndex(Module1::get_index(sizes, "HD720 ou HD READY"));
    ChooseCodec("DV");
    const Circle dv = MeasureCircle(Export("dv", 1, "DV"));
    EXPECT_NEAR(dv.Roundness(), 1.0, 0.015) << "the DV movie: " << dv.Text();
    EXPECT_EQ(Field("video_width").Text(), "720");
    EXPECT_EQ(Field("video_height").Text(), "576");
    EXPECT_EQ(sizes.Text(), "libre") << "the first name of 720 x 576";
    EXPECT_EQ(Popup("Aspect_ratio").Text(), "16:9");
    ChooseCodec("H.264");
    return Export("apres dv", 1, "MOV");
  }
  std::string Wide720x576() {
    TypeSize("720", "576");
    Popup("Aspect_ratio").SetListIndex(1);
    return Export("choisi", 1, "MOV");
  }
  std::string TwoPasses() {
    TypeSize("720", "576");
    Check("mode2pass").SetValue(true);
    return Export("deux passes", 2, "MOV");
  }
  std::string Mpeg1WideNtsc() {
    TypeSize("720", "480");
    Popup("PopupMenu6").SetListIndex(1);
    Popup("Aspect_ratio").SetListIndex(1);
    ChooseCodec("MPEG-1");
    return Export("vcd", 1, "MPG");
  }
  // "DVD PAL": 720 x 576 flagged 4:3 by its options.
  std::string ProfileOfItsOwnSize() {
    Popup("Categorie").SetListIndex(2);
    EXPECT_EQ(Popup("Modele").Text(), "DVD PAL");
    return Export("modele", 1, "MPG");
  }
  // One profile of its own size: NTSC DV, which is 4:3 when nothing says otherwise.
  std::string EveryProfile() {
    const std::string home = Root() + "/home";
    std::filesystem::create_directories(home + "/Videos");
    const coretest::ScopedEnv homeEnv("HOME", home);
    const std::string file = Root() + "/profils.xml";
    testmw::WriteFile(file,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profiles><profile><type>ntsc</type><intitule>DV "
                      "NTSC</intitule><options>-target ntsc-dv</options><extension>DV</extension><width>720</width>"
                      "<height>480</height><standard>NTSC</standard></profile></profiles>\n");
    encode::SetProfileFileOverride(file);
    DialogScript::Queue(WatchToTheEnd());
    Window().BevelButton18_Action();
    encode::SetProfileFileOverride("");
    return home + "/Videos/Maravel profils/DV NTSC.DV";
  }
  std::string DvdPal43() { return Dvd(0, 0); }
  std::string DvdPal169() { return Dvd(1, 0); }
  std::string DvdNtsc43() { return Dvd(0, 1); }
  std::string DvdNtsc169() { return Dvd(1, 1); }
  std::string QuickTime() {
    TypeSize("720", "576");
    DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / "quicktime.mov"));
    Window().BevelButton4_Action();
    return Scratch() / "quicktime.mov";
  }

 protected:
  void SetUp() override {
    EncodeTest::SetUp();
    if (IsSkipped()) return;
    const std::string photo = Scratch() / "cercle.jpg";
    testmw::WriteFile(photo, CirclePhoto());
    // A landscape photo fills the frame's width: zoomed out, its circle stays clear of the top
    // and bottom of a 16:9 frame as well, where it would otherwise just touch them.
    Module1::photo p = mvt::PhotoFile(photo, 2, -1, 0);
    p.resize = 80;
    AddPhoto(p);
  }

 private:
  void TypeSize(const std::string& width, const std::string& height) {
    Field("video_width").SetText(width);
    Window().video_width_LostFocus();
    Field("video_height").SetText(height);
    Window().video_height_LostFocus();
  }
  void ChooseCodec(const std::string& label) {
    auto& codecs = Popup("Codec_video");
    codecs.SetListIndex(Module1::get_index(codecs, label));
    EXPECT_EQ(codecs.Text(), label);
  }
  std::string Export(const std::string& name, int passes, const std::string& extension) {
    DialogScript::Queue(DialogAnswer::ChoosePath(Scratch() / name));
    for (int i = 0; i < passes; ++i) DialogScript::Queue(WatchToTheEnd());
    Window().BevelButton11_Action();
    return Scratch() / (name + "." + extension);
  }
  std::string Dvd(int aspectRow, int standardRow) {
    if (!std::filesystem::exists("/usr/bin/dvdauthor")) return "";
    Popup("ARDVD").SetListIndex(aspectRow);
    Popup("PopupMenu6").SetListIndex(standardRow);
    Check("Make_ISO").SetValue(false);
    DialogScript::Queue(DialogAnswer::ChoosePath(Scratch().path()));
    DialogScript::Queue(WatchToTheEnd());
    Window().BevelButton10_Action();
    return Scratch() / "dvd_video/VIDEO_TS/VTS_01_1.VOB";
  }
};

struct Way {
  const char* name;
  std::string (RoundPictureTest::*make)();
};

const Way kWays[] = {
    {"FreshDefaults", &RoundPictureTest::FreshDefaults},
    {"Ntsc720x480", &RoundPictureTest::Ntsc720x480},
    {"Square1000", &RoundPictureTest::Square1000},
    {"Wide1280x720", &RoundPictureTest::Wide1280x720},
    {"Hd720ThenDvThenH264", &RoundPictureTest::Hd720ThenDvThenH264},
    {"Wide720x576", &RoundPictureTest::Wide720x576},
    {"TwoPasses", &RoundPictureTest::TwoPasses},
    {"Mpeg1WideNtsc", &RoundPictureTest::Mpeg1WideNtsc},
    {"ProfileOfItsOwnSize", &RoundPictureTest::ProfileOfItsOwnSize},
    {"EveryProfile", &RoundPictureTest::EveryProfile},
    {"DvdPal43", &RoundPictureTest::DvdPal43},
    {"DvdPal169", &RoundPictureTest::DvdPal169},
    {"DvdNtsc43", &RoundPictureTest::DvdNtsc43},
    {"DvdNtsc169", &RoundPictureTest::DvdNtsc169},
    {"QuickTime", &RoundPictureTest::QuickTime},
};

class EveryWay : public RoundPictureTest, public testing::WithParamInterface<int> {};

TEST_P(EveryWay, ShowsTheCircleRound) {
  const Way& way = kWays[GetParam()];
  const std::string movie = (this->*way.make)();
  if (movie.empty()) GTEST_SKIP() << "no dvdauthor installed";
  EXPECT_TRUE(Shown("message").empty()) << Shown("message").front();
  const Circle c = MeasureCircle(movie);
  ASSERT_FALSE(c.frame.empty()) << "no movie read at " << movie;
  // The whole circle, well inside the frame, whatever the frame.
  const int height = std::atoi(fw::NthField(c.frame, "x", 2).c_str());
  EXPECT_GT(c.down, 0.5 * height) << c.Text();
  EXPECT_LT(c.down, 0.9 * height) << c.Text();
  EXPECT_NEAR(c.Roundness(), 1.0, 0.015) << c.Text();
  RecordProperty("circle", c.Text());
}

INSTANTIATE_TEST_SUITE_P(Movies, EveryWay, testing::Range(0, static_cast<int>(std::size(kWays))),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kWays[info.param].name); });

}  // namespace
