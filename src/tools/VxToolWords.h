#pragma once
// How a tool with demonstration words of its own answers scripts: its own
// table first, then its base class's. A tool adopts it by deriving from
// TVxToolWords<Base, Tool> instead of Base and declaring its table:
//
//   class TVxMyBrushTool : public TVxToolWords<TVxBrushTool, TVxMyBrushTool> {
//     Q_OBJECT
//    public:
//     explicit TVxMyBrushTool(QObject *owner) : TVxToolWords(owner) {}
//     static const TVxDemoWordTable<TVxMyBrushTool> &DemoWords();
//   };
//
// The registry lists the base's words before the tool's. A tool whose words
// need more than the table (another order, a guard) overrides the three
// functions itself.
//
// A tool that declares option rows of its own (static Options() returning
// its TVxToolOptions) has them loaded, saved and localized after its base
// class's, through the option functions of TVxGraphicsTool.

#include <QPoint>
#include <QString>
#include <type_traits>

#include "demo/VxDemoWords.h"
#include "tools/VxToolOptions.h"

class IVxDemoRecorder;
class TVxProperties;

template <class TBase, class TTool>
class TVxToolWords : public TBase {
 public:
  using TBase::TBase;

  void ExecuteDemoCommand(IVxDemoRecorder *playback, const QString &word, bool &handled,
                          bool userAction, const TVxProperties &params) override {
    if (TTool::DemoWords().Execute(Self(), this->ToolName, word, {playback, params, userAction})) {
      handled = true;
      return;
    }
    TBase::ExecuteDemoCommand(playback, word, handled, userAction, params);
  }

  void GetDemoCommandPoint(IVxDemoRecorder *playback, const TVxProperties &params, bool &handled,
                           QPoint &screenPoint) override {
    if (TTool::DemoWords().CommandPoint(Self(), this->ToolName, params, screenPoint)) {
      handled = true;
      return;
    }
    TBase::GetDemoCommandPoint(playback, params, handled, screenPoint);
  }

  void ListDemoWords(const TVxDemoWordVisitor &visit) override {
    TBase::ListDemoWords(visit);
    TTool::DemoWords().List(Self(), this->ToolName, visit);
  }

  void LoadOptions(TVxSDFReader &reader) override {
    TBase::LoadOptions(reader);
    if constexpr (HasOwnOptions()) TTool::Options().Load(Self(), reader);
  }
  void SaveOptions(TVxSDFWriter &writer) override {
    TBase::SaveOptions(writer);
    if constexpr (HasOwnOptions()) TTool::Options().Save(Self(), writer);
  }
  void LocalizeOptions() override {
    TBase::LocalizeOptions();
    if constexpr (HasOwnOptions()) TTool::Options().Localize(Self());
  }
  void ShowOptionValues() override {
    TBase::ShowOptionValues();
    if constexpr (HasOwnOptions()) TTool::Options().ShowValues(Self());
  }

 private:
  TTool &Self() { return static_cast<TTool &>(*this); }

  // Options() of the tool itself, not one it inherits from a base class.
  static constexpr bool HasOwnOptions() {
    if constexpr (requires { TTool::Options(); })
      return std::is_same_v<decltype(TTool::Options()), const TVxToolOptions<TTool> &>;
    else
      return false;
  }
};
