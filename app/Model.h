#pragma once
// The product: which modules exist and in which order they are created.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <span>
#include <vector>

class TMainForm;
class TVxGraphicsTool;

// What follows a tool's button on the tool panel.
enum class TToolSeparator : uint8_t {
  None,
  Normal,
  // A separator that also starts a new row of buttons.
  Wide,
};

// One row of the product's tool table: the tools in the order they are
// created, which is also the order of their buttons and the order in which
// every tool is notified. Adding a tool to the product is adding its row.
struct TProductTool {
  static constexpr int NoImage = -1;

  // Creates the tool as a module of the application (CreateGraphicsTool);
  // null for a row that is only a separator.
  TVxGraphicsTool *(*Create)() = nullptr;
  // The picture of the tool's button from the common image list; NoImage for
  // a tool that places its own buttons (the standard toolbar's).
  int ImageIndex = NoImage;
  TToolSeparator SeparatorAfter = TToolSeparator::None;
  // Runs right after the tool is created, before the next row.
  void (*Prepare)(TVxGraphicsTool &tool) = nullptr;
  // The tool selected when the program starts; one row has it.
  bool SelectedAtStart = false;
};

// The product's tool table.
std::span<const TProductTool> ProductTools();

class TModule : public QObject {
  Q_OBJECT
 public:
  // Assembles the product (DataModuleCreate); every module it creates is
  // owned by the application, in the order created here.
  explicit TModule(QObject *owner);
  ~TModule() override;

  void DataModuleCreate();

  // The tool of each row of ProductTools(), null for a separator row.
  std::vector<QPointer<TVxGraphicsTool>> Tools;
};

extern TModule *Module;
