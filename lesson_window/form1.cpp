#include "lesson_window/form1.h"

#include <initializer_list>
#include <string>

#include "conversion/conversion.h"

TForm1* Form1 = nullptr;

namespace {

constexpr const char* kDefaultNumber = "111111111111";

// Shows or hides the controls one after another, in the order given.
void setVisible(std::initializer_list<TControl*> controls, bool visible) {
  for (TControl* c : controls) c->setVisible(visible);
}

}  // namespace

TForm1::TForm1(TComponent* owner)
    : TForm(owner, "TForm1",
            {{"step1Click", [this](TObject* s) { step1Click(s); }},
             {"step2Click", [this](TObject* s) { step2Click(s); }},
             {"renewClick", [this](TObject* s) { renewClick(s); }}}),
      inDigit(findControl<TMaskEdit>("inDigit")),
      Label1(findControl<TLabel>("Label1")),
      step1(findControl<TButton>("step1")),
      step2(findControl<TButton>("step2")),
      Label2(findControl<TLabel>("Label2")),
      Label3(findControl<TLabel>("Label3")),
      Label4(findControl<TLabel>("Label4")),
      tetr2(findControl<TMaskEdit>("tetr2")),
      tetr1(findControl<TMaskEdit>("tetr1")),
      tetr0(findControl<TMaskEdit>("tetr0")),
      Label5(findControl<TLabel>("Label5")),
      end(findControl<TMaskEdit>("end")),
      Label6(findControl<TLabel>("Label6")),
      Label7(findControl<TLabel>("Label7")),
      renew(findControl<TButton>("renew")),
      Label8(findControl<TLabel>("Label8")) {}

// Shows the number split into tetrads, high tetrad on the left.
void TForm1::step1Click(TObject* /*Sender*/) {
  step1->setEnabled(false);
  step2->setEnabled(true);
  setVisible({Label3, Label4, Label6, tetr0, tetr2, tetr1}, true);
  const conversion::Tetrads tetrads = conversion::splitTetrads(inDigit->text());
  tetr2->setText(tetrads.high);
  tetr1->setText(tetrads.middle);
  tetr0->setText(tetrads.low);
}

// Replaces each tetrad, as the learner now sees it, by its hexadecimal digit.
void TForm1::step2Click(TObject* /*Sender*/) {
  step2->setEnabled(false);
  setVisible({renew, Label5, Label7, Label8}, true);
  const std::string low = tetr0->text();
  const std::string middle = tetr1->text();
  const std::string high = tetr2->text();
  end->setText(conversion::hexResult(high, middle, low));
  end->setVisible(true);
}

// Back to the start; the hidden boxes keep their texts until the next steps
// overwrite them.
void TForm1::renewClick(TObject* /*Sender*/) {
  step1->setEnabled(true);
  step2->setEnabled(false);
  setVisible({Label3, Label4, Label6, Label5, Label7, Label8, tetr0, tetr2, tetr1, end, renew},
             false);
  inDigit->setText(kDefaultNumber);
}
