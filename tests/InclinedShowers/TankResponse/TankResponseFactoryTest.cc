// SPDX-License-Identifier: BSD-3-Clause
// The factory picks the model by the element's exact name.

#include <InclinedShowers/TankResponse/InstanceConfiguration.h>
#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <InclinedShowers/TankResponse/Skelmar/TankResponse.h>
#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <common/TemporaryDirectory.h>
#include <tls/TankResponseFactory.h>
#include <utl/ErrorLogger.h>
#include <utl/NonExistentComponentException.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Checks how an element name selects a tank response model and what happens when a model is
// requested twice. Element builds a small configuration whose tag is the given name, so a test can
// vary the name while the parameters stay fixed. GetTankResponse hands back one shared model per
// process, while Create gives each caller its own. Because that shared model outlives a single
// test, tests that touch it first ask with the same Element configuration, so they hold in
// whatever order they run. LogOf captures the warnings raised when a later request differs.
utl::Branch
Element(const std::string& name)
{
  return utl::Reader::FromString("<" + name +
                                 "><ParameterMean>0 0 0 0 0 0</ParameterMean>"
                                 "<ParameterSigma>1.6 0 0 0 0</ParameterSigma></" +
                                 name + ">")
      .GetTopBranch();
}

TEST(TankResponseFactory, SimpleNameGivesTheSimpleModel)
{
  tls::VTankResponse& model = tls::TankResponseFactory::GetInstance().GetTankResponse(Element("SimpleTankResponse"));
  EXPECT_NE(dynamic_cast<SimpleTankResponseNS::TankResponse*>(&model), nullptr);
  // A second request, parsed from a fresh branch, must return the same address rather than an
  // equal copy.
  EXPECT_EQ(&model, &tls::TankResponseFactory::GetInstance().GetTankResponse(Element("SimpleTankResponse")));
}

TEST(TankResponseFactory, OtherNamesThrowWithTheNameAppended)
{
  // Each name is a near miss of the valid one: wrong case, an added suffix, a missing prefix and a
  // bare prefix. A lookup that ignored case or matched substrings would accept at least one of
  // them.
  for (const std::string name : {"simpletankresponse", "SimpleTankResponse2", "TankResponse", "Simple"}) {
    try {
      tls::TankResponseFactory::GetInstance().GetTankResponse(Element(name));
      // ADD_FAILURE is not fatal, so the loop still tries the remaining names.
      ADD_FAILURE() << name << " was accepted";
    } catch (const utl::NonExistentComponentException& error) {
      EXPECT_EQ(error.GetMessage(), "unknown TankResponse class: " + name);
    }
  }
}

// Varies just the first of the six mean parameters; the sigmas match those of Element.
utl::Branch
SimpleElement(const std::string& meanCorrection)
{
  return utl::Reader::FromString("<SimpleTankResponse><ParameterMean>" + meanCorrection +
                                 " 0 0 0 0 0</ParameterMean><ParameterSigma>1.6 0 0 0 0</ParameterSigma>"
                                 "</SimpleTankResponse>")
      .GetTopBranch();
}

TEST(TankResponseFactory, CreateGivesIndependentModels)
{
  const std::unique_ptr<tls::VTankResponse> plain = tls::TankResponseFactory::Create(SimpleElement("0"));
  const std::unique_ptr<tls::VTankResponse> raised = tls::TankResponseFactory::Create(SimpleElement("0.5"));
  ASSERT_NE(dynamic_cast<SimpleTankResponseNS::TankResponse*>(plain.get()), nullptr);
  // The first mean parameter acts as a relative correction: 0.5 scales the mean by 1 + 0.5 = 1.5.
  // If the two models shared parameters, both means would be equal and this would fail.
  EXPECT_EQ(raised->Mean(0, 0, 1), 1.5 * plain->Mean(0, 0, 1));
  // Create must not hand out the shared instance.
  EXPECT_NE(plain.get(), &tls::TankResponseFactory::GetInstance().GetTankResponse(Element("SimpleTankResponse")));
}

TEST(TankResponseFactory, CreateDispatchesByName)
{
  const std::string examples = std::string(ORVANE_SOURCE_DIR) + "/examples/";
  const auto skelmar =
      tls::TankResponseFactory::Create(utl::Reader(examples + "SkelmarTankResponse.xml").GetTopBranch());
  EXPECT_NE(dynamic_cast<SkelmarTankResponseNS::TankResponse*>(skelmar.get()), nullptr);
  const auto tabular =
      tls::TankResponseFactory::Create(utl::Reader(examples + "TabularTankResponse.xml").GetTopBranch());
  EXPECT_NE(dynamic_cast<TabularTankResponseNS::TankResponse*>(tabular.get()), nullptr);
  try {
    // Create rejects an unknown name with the same message as GetTankResponse.
    tls::TankResponseFactory::Create(Element("Simple"));
    ADD_FAILURE() << "Simple was accepted";
  } catch (const utl::NonExistentComponentException& error) {
    EXPECT_EQ(error.GetMessage(), "unknown TankResponse class: Simple");
  }
}

// What the one-instance model logs while `request` runs.
template <class Request>
std::string
LogOf(Request request)
{
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  request();
  // The stream is a local object, so the logger has to let go of it before this function returns.
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  return log.str();
}

tls::VTankResponse&
Model(const utl::Branch& element)
{
  return tls::TankResponseFactory::GetInstance().GetTankResponse(element);
}

TEST(TankResponseFactory, TheSameConfigurationAgainIsSilent)
{
  // Requested outside LogOf, so that the model exists before logging is captured.
  tls::VTankResponse& first = Model(Element("SimpleTankResponse"));
  const utl::Branch spaced = utl::Reader::FromString(
                                 "<SimpleTankResponse>\n  <ParameterMean> 0 0 0 0 0 0 </ParameterMean>\n"
                                 "  <ParameterSigma>1.6 0 0 0 0</ParameterSigma>\n"
                                 "</SimpleTankResponse>")
                                 .GetTopBranch();
  // Line breaks and padding around the numbers do not count as a different configuration.
  EXPECT_EQ(LogOf([&] { EXPECT_EQ(&Model(spaced), &first); }), "");
}

// The instance stays the first one (modules rely on that), but a user who
// asks with other parameters is told that they are ignored.
TEST(TankResponseFactory, AnotherConfigurationOfABuiltModelIsNamedInAWarning)
{
  tls::VTankResponse& first = Model(Element("SimpleTankResponse"));
  // Taken before the second request, so a model that adopted the new sigma of 2.5 instead of 1.6
  // would show up as a changed spread.
  const double sd = first.StDev(70 * utl::degree, 1000, 1);
  orvane::test::TemporaryDirectory folder;
  const std::string other = folder.Write("Other.xml",
                                         "<SimpleTankResponse><ParameterMean>0 0 0 0 0 0</ParameterMean>\n"
                                         "<ParameterSigma>2.5 0 0 0 0</ParameterSigma></SimpleTankResponse>\n");
  const std::string log = LogOf([&] {
    tls::VTankResponse& second = Model(utl::Reader(other, utl::Reader::eNONE).GetTopBranch());
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(second.StDev(70 * utl::degree, 1000, 1), sd);
  });
  EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
  EXPECT_NE(log.find("SimpleTankResponse has one instance per process"), std::string::npos) << log;
  EXPECT_NE(log.find(other + ":1: /SimpleTankResponse"), std::string::npos) << log;
  EXPECT_NE(log.find("is ignored"), std::string::npos) << log;
  // One newline means the whole warning fits on one line and is issued once.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// Data files are named relative to a configuration's folder, so the same
// text in another folder may mean other data; the same text from the same
// file, or from a string, is the same configuration.
TEST(InstanceConfiguration, TheSameTextInAnotherFolderIsAnotherConfiguration)
{
  // No model is built from this text, so data.xml need not exist in either folder.
  const std::string text =
      "<TabularTankResponse><NMuons>30</NMuons><DataFile>data.xml</DataFile>"
      "<PDFSmoothing>1</PDFSmoothing></TabularTankResponse>";
  orvane::test::TemporaryDirectory a;
  orvane::test::TemporaryDirectory b;
  const std::string fileA = a.Write("Model.xml", text);
  const std::string fileB = b.Write("Model.xml", text);
  const tls::InstanceConfiguration built("TabularTankResponse", utl::Reader(fileA, utl::Reader::eNONE).GetTopBranch());
  EXPECT_EQ(LogOf([&] { built.WarnIfOther(utl::Reader(fileA, utl::Reader::eNONE).GetTopBranch()); }), "");
  // An empty branch asks for the instance without configuring it.
  EXPECT_EQ(LogOf([&] { built.WarnIfOther(utl::Branch()); }), "");
  const std::string elsewhere =
      LogOf([&] { built.WarnIfOther(utl::Reader(fileB, utl::Reader::eNONE).GetTopBranch()); });
  EXPECT_NE(elsewhere.find("TabularTankResponse has one instance per process, built from " + fileA), std::string::npos)
      << elsewhere;
  EXPECT_NE(elsewhere.find(fileB), std::string::npos) << elsewhere;

  // Two separate parses of one string have no file to tell them apart, so equal text is enough for
  // silence.
  const tls::InstanceConfiguration fromString("TabularTankResponse", utl::Reader::FromString(text).GetTopBranch());
  EXPECT_EQ(LogOf([&] { fromString.WarnIfOther(utl::Reader::FromString(text).GetTopBranch()); }), "");
}

TEST(InstanceConfiguration, CanonicalFormKeepsNamesAttributesTextsAndOrder)
{
  const auto canonical = [](const std::string& xml) {
    return tls::InstanceConfiguration::Canonical(utl::Reader::FromString(xml).GetTopBranch());
  };
  // Attributes come out sorted by name with double quotes, so b='2' a='1' becomes a="1" b="2".
  // Text is trimmed at both ends, whitespace between elements is dropped, and an empty element
  // gets an explicit closing tag.
  EXPECT_EQ(canonical("<M b='2' a='1'>\n <X unit='m'> 1 2 </X><Y/></M>"),
            "<M a=\"1\" b=\"2\"><X unit=\"m\">1 2</X><Y></Y></M>");
  // Sibling order is significant, so swapping X and Y gives another configuration.
  EXPECT_NE(canonical("<M><X>1</X><Y>2</Y></M>"), canonical("<M><Y>2</Y><X>1</X></M>"));
  // Units are compared as written: the number 1 is the same in both, but m and km must not match.
  EXPECT_NE(canonical("<M><X unit='m'>1</X></M>"), canonical("<M><X unit='km'>1</X></M>"));
}

}  // namespace
