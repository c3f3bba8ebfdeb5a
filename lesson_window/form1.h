// The lesson window: a twelve-digit binary number, its three tetrads and its
// three hexadecimal digits, shown in two steps. The layout is the stored
// definition TForm1.json; the handlers only switch controls on and off and
// pass texts between the boxes and the conversion rules.
#pragma once

#include "toolkit/button.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/mask_edit.h"

class TForm1 final : public TForm {
 public:
  explicit TForm1(TComponent* owner);

  // The controls, looked up once, by name and class, when the form is built.
  TMaskEdit* const inDigit;
  TLabel* const Label1;
  TButton* const step1;
  TButton* const step2;
  TLabel* const Label2;
  TLabel* const Label3;
  TLabel* const Label4;
  TMaskEdit* const tetr2;
  TMaskEdit* const tetr1;
  TMaskEdit* const tetr0;
  TLabel* const Label5;
  TMaskEdit* const end;
  TLabel* const Label6;
  TLabel* const Label7;
  TButton* const renew;
  TLabel* const Label8;

  void step1Click(TObject* Sender);
  void step2Click(TObject* Sender);
  void renewClick(TObject* Sender);
};

// The one lesson window, set while it exists.
extern TForm1* Form1;
